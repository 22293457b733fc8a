#pragma once

#include "model/app_sweep_review_state.h"
#include "store/zavik_store.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The application-leftover review panel's decisions: the review it shows (a copy taken when the store is
// set), the ticks, the texts and what the buttons do. A new show of the panel makes a new one, so ticks
// never outlive their review.
class AppSweepPanelPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Rows as maps: id, name, path, sizeText, isLow, warning.
    Q_PROPERTY(QVariantList highConfidenceItems READ highConfidenceItems NOTIFY changed)
    Q_PROPERTY(QVariantList lowConfidenceItems READ lowConfidenceItems NOTIFY changed)
    Q_PROPERTY(QStringList selectedItemIDs READ selectedItemIDList NOTIFY changed)
    Q_PROPERTY(qint64 selectedBytes READ selectedBytes NOTIFY changed)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString selectionText READ selectionText NOTIFY changed)
    Q_PROPERTY(QString reviewCountText READ reviewCountText NOTIFY changed)
    Q_PROPERTY(QString cleanTitle READ cleanTitle NOTIFY changed)
    Q_PROPERTY(bool isCleaning READ isCleaning NOTIFY changed)
    Q_PROPERTY(bool canClean READ canClean NOTIFY changed)
    Q_PROPERTY(QString iconSource READ iconSource NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    using Cleaner =
        std::function<QFuture<bool>(const QList<AppResidualRecord> &records, const QSet<QString> &selectedItemIDs)>;

    explicit AppSweepPanelPresentation(QObject *parent = nullptr);

    // Where the clean-up goes; the store's by default.
    void setCleaner(Cleaner cleaner) { m_cleaner = std::move(cleaner); }

    ZavikStore *store() const { return m_store; }
    // Takes the store's review as it is now.
    void setStore(ZavikStore *store);
    const AppSweepReviewState &review() const { return m_review; }

    QVariantList highConfidenceItems() const { return rows(AppResidualMatchConfidence::high); }
    QVariantList lowConfidenceItems() const { return rows(AppResidualMatchConfidence::low); }
    const QSet<QString> &selectedItemIDs() const { return m_selected; }
    QStringList selectedItemIDList() const;
    qint64 selectedBytes() const;
    int itemCount() const { return int(m_review.items().size()); }
    QString title() const;
    QString subtitle() const;
    QString selectionText() const;
    QString reviewCountText() const;
    QString cleanTitle() const;
    bool isCleaning() const { return m_isCleaning; }
    bool canClean() const { return !m_selected.isEmpty() && !m_isCleaning; }
    // The launcher's themed icon as an image address; empty when it has none, and the panel draws a symbol.
    QString iconSource() const { return m_iconSource; }
    // Fixed texts by role: closeHelp, selectHigh, highTitle, highDetail, lowTitle, lowDetail, emptyTitle,
    // emptyMessage, ignore, skip.
    QVariantMap texts() const;

    Q_INVOKABLE bool isSelected(const QString &itemID) const { return m_selected.contains(itemID); }
    Q_INVOKABLE void toggle(const QString &itemID);
    Q_INVOKABLE void selectHighConfidence();
    // Clears the store's review and asks the panel to hide.
    Q_INVOKABLE void dismiss();
    // Cleans the ticked items once; the panel hides when the store answered, whatever it answered.
    Q_INVOKABLE void clean();

Q_SIGNALS:
    void storeChanged();
    void changed();
    void closeRequested();

private:
    ZavikLanguage language() const;
    QString byteText(qint64 bytes) const;
    QVariantList rows(AppResidualMatchConfidence confidence) const;

    QPointer<ZavikStore> m_store;
    AppSweepReviewState m_review;
    QSet<QString> m_selected;
    QString m_iconSource;
    bool m_isCleaning = false;
    Cleaner m_cleaner;
};
