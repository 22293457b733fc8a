#pragma once

#include "model/historical_organization_metrics.h"
#include "store/zavik_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The quick panel's history readout, scaled from the store's metrics: seven daily bars with their weekday
// labels, a strip of the three leading file types with its legend, and three counters. Colours are named as
// the design kit names them, each with its opacity; the view only draws.
class QuickHistoryPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The width the type strip spreads over, set by the view.
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY changed)
    // [{barHeight, color, opacity, countText (empty: none shown), dayLabel}], oldest day first.
    Q_PROPERTY(QVariantList dailyColumns READ dailyColumns NOTIFY changed)
    // [{width, color, opacity}]; one faint full-width segment when no type is known.
    Q_PROPERTY(QVariantList typeSegments READ typeSegments NOTIFY changed)
    // [{color, opacity, text}]
    Q_PROPERTY(QVariantList legend READ legend NOTIFY changed)
    // [{value, label}]: all time, today, the last 30 days.
    Q_PROPERTY(QVariantList counters READ counters NOTIFY changed)

public:
    static constexpr qreal barAreaHeight = 42;
    static constexpr qreal emptyBarHeight = 4;
    static constexpr qreal minimumBarHeight = 8;
    static constexpr qreal segmentSpacing = 3;
    static constexpr qreal minimumSegmentWidth = 12;
    static constexpr qsizetype shownTypes = 3;

    explicit QuickHistoryPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    // The metrics shown instead of the store's (tests).
    void setMetrics(std::optional<HistoricalOrganizationMetrics> metrics);

    // The busiest of the seven days, at least 1.
    static qint64 maxDailyItems(const HistoricalOrganizationMetrics &metrics);
    // The first `shownTypes` file types, the ones the strip and the legend show.
    static QList<HistoricalFileTypeStat> leadingTypes(const HistoricalOrganizationMetrics &metrics);
    // The file count of the shown types, at least 1.
    static qint64 typeTotalCount(const HistoricalOrganizationMetrics &metrics);
    static qreal barHeight(qint64 count, qint64 maxDailyItems);
    static qreal segmentWidth(qreal availableWidth, qsizetype typeCount, qint64 fileCount, qint64 typeTotalCount);
    // The abbreviated weekday in the language's locale, from a locale made once per identifier.
    static QString dayLabel(const QDateTime &date, ZavikLanguage language);
    static qsizetype cachedWeekdayLocales();

    QVariantList dailyColumns() const;
    QVariantList typeSegments() const;
    QVariantList legend() const;
    QVariantList counters() const;

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    HistoricalOrganizationMetrics metrics() const;
    ZavikLanguage language() const;

    QPointer<ZavikStore> m_store;
    qreal m_availableWidth = 0;
    std::optional<HistoricalOrganizationMetrics> m_metrics;
};
