/*
 * Turns the history metrics into lists of plain values that a QML view can draw directly. Each
 * list is computed from metrics() when its property is read; the changed signal tells the view to
 * read again after a new store, new metrics or a new width. The static helpers hold the scaling
 * arithmetic, and their floors keep the divisions defined and small values visible. Weekday
 * locales are shared by the whole process, while the rest of the state belongs to the object.
 */
#include "ui/tray/quick_history_presentation.h"

#include "model/zavik_language.h"
#include "model/zavik_localizer.h"

#include <QHash>
#include <QLocale>

#include <algorithm>

namespace {

struct Paint {
    QString color;
    double opacity = 1;
};

// The types' colours by position; a type outside the shown ones, and the empty strip, get the faint stroke.
const Paint typePalette[] = {{QStringLiteral("zavikAccent"), 0.86},
                             {QStringLiteral("zavikWarning"), 0.72},
                             {QStringLiteral("zavikSecondaryText"), 0.42}};
const Paint unknownType{QStringLiteral("zavikPanelStroke"), 0.45};

// Finds the type by title and uses its position as the palette index. The list has to come from
// leadingTypes, because the index is not checked against the palette: raising shownTypes needs as
// many new entries in typePalette. Two types with the same title both get the paint of the first.
Paint typeColor(const QList<HistoricalFileTypeStat> &types, const HistoricalFileTypeStat &type)
{
    const auto found = std::ranges::find(types, type.title, &HistoricalFileTypeStat::title);
    return found == types.end() ? unknownType : typePalette[found - types.begin()];
}

// Building a locale reads its data tables, and the chart asks seven times per drawing: one per identifier, kept
// for the process.
QHash<QString, QLocale> &weekdayLocales()
{
    static QHash<QString, QLocale> locales;
    return locales;
}

} // namespace

QuickHistoryPresentation::QuickHistoryPresentation(QObject *parent) : QObject(parent) {}

void QuickHistoryPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // The old store may live on; without this its metrics would still announce changes here.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        connect(m_store, &ZavikStore::historicalOrganizationMetricsChanged, this, &QuickHistoryPresentation::changed);
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void QuickHistoryPresentation::setAvailableWidth(qreal width)
{
    // The comparison is relative, so from the initial 0 a first nonzero width, however small,
    // counts as a change.
    if (qFuzzyCompare(m_availableWidth, width)) return;
    m_availableWidth = width;
    Q_EMIT changed();
}

// Passing nullopt goes back to the store's metrics. The signal is sent without comparing old and
// new.
void QuickHistoryPresentation::setMetrics(std::optional<HistoricalOrganizationMetrics> metrics)
{
    m_metrics = std::move(metrics);
    Q_EMIT changed();
}

// Set metrics win over the store's; with neither, default metrics are returned, so callers need no
// null check.
HistoricalOrganizationMetrics QuickHistoryPresentation::metrics() const
{
    if (m_metrics) return *m_metrics;
    return m_store ? m_store->historicalOrganizationMetrics() : HistoricalOrganizationMetrics{};
}

ZavikLanguage QuickHistoryPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

qint64 QuickHistoryPresentation::maxDailyItems(const HistoricalOrganizationMetrics &metrics)
{
    // Starting at 1 keeps barHeight from dividing by zero when there are no days or all are empty.
    qint64 most = 1;
    for (const HistoricalDailyStat &day : metrics.recentDailyStats)
        most = std::max(most, day.itemCount);
    return most;
}

QList<HistoricalFileTypeStat> QuickHistoryPresentation::leadingTypes(const HistoricalOrganizationMetrics &metrics)
{
    // The list is cut in the order the metrics give, with no sorting here. The min matters because
    // first() must not be asked for more elements than the list has.
    return metrics.fileTypeStats.first(std::min(metrics.fileTypeStats.size(), shownTypes));
}

qint64 QuickHistoryPresentation::typeTotalCount(const HistoricalOrganizationMetrics &metrics)
{
    qint64 total = 0;
    for (const HistoricalFileTypeStat &type : leadingTypes(metrics))
        total += type.fileCount;
    // Shown types whose counts are all zero would otherwise make segmentWidth divide by zero.
    return std::max<qint64>(total, 1);
}

// Scales a day against the busiest one. With a maximum of 20, a count of 10 gives 10 × 42 / 20 =
// 21, a count of 1 gives 2.1 and is raised to 8, and a count of 0 gets the flat 4, so an empty day
// stays lower than the least busy one.
qreal QuickHistoryPresentation::barHeight(qint64 count, qint64 maxDailyItems)
{
    if (count < 1) return emptyBarHeight;
    return std::max(qreal(count) * barAreaHeight / qreal(maxDailyItems), minimumBarHeight);
}

// Shares out the width left after the gaps. For 200 units and three types, 200 − 2 × 3 = 194 is
// spread, so 50 of 100 files get 97. One file of 100 would get 1.94 and is raised to 12; the other
// segments do not shrink to make up for it.
qreal QuickHistoryPresentation::segmentWidth(qreal availableWidth, qsizetype typeCount, qint64 fileCount,
                                             qint64 typeTotalCount)
{
    // Before the view has set a width, three types would give 0 − 6 here; the floor keeps the
    // spread positive.
    const qreal spread = std::max(availableWidth - segmentSpacing * qreal(typeCount - 1), minimumSegmentWidth);
    return std::max(spread * qreal(fileCount) / qreal(typeTotalCount), minimumSegmentWidth);
}

QString QuickHistoryPresentation::dayLabel(const QDateTime &date, ZavikLanguage language)
{
    QHash<QString, QLocale> &locales = weekdayLocales();
    const QString identifier = localeIdentifier(language);
    auto found = locales.find(identifier);
    // insert returns the iterator to the new entry, so both paths reach the return with a usable
    // one.
    if (found == locales.end()) found = locales.insert(identifier, QLocale(identifier));
    return found->toString(date.date(), QStringLiteral("ddd"));
}

qsizetype QuickHistoryPresentation::cachedWeekdayLocales()
{
    return weekdayLocales().size();
}

QVariantList QuickHistoryPresentation::dailyColumns() const
{
    const HistoricalOrganizationMetrics shown = metrics();
    const qint64 most = maxDailyItems(shown);
    QVariantList columns;
    for (const HistoricalDailyStat &day : shown.recentDailyStats) {
        // One test decides the bar's colour, opacity and number together, and it matches the count
        // < 1 case in barHeight: an empty day is a faint stub without text.
        const bool hasItems = day.itemCount >= 1;
        columns.append(QVariantMap{
            {QStringLiteral("barHeight"), barHeight(day.itemCount, most)},
            {QStringLiteral("color"), hasItems ? QStringLiteral("zavikAccent") : QStringLiteral("zavikPanelStroke")},
            {QStringLiteral("opacity"), hasItems ? 0.82 : 0.38},
            {QStringLiteral("countText"), hasItems ? QString::number(day.itemCount) : QString()},
            {QStringLiteral("dayLabel"), dayLabel(day.date, language())}});
    }
    return columns;
}

QVariantList QuickHistoryPresentation::typeSegments() const
{
    const HistoricalOrganizationMetrics shown = metrics();
    const QList<HistoricalFileTypeStat> types = leadingTypes(shown);
    // The single segment keeps the strip visible and fills it exactly, and the return comes before
    // any share is computed.
    if (types.isEmpty())
        return {QVariantMap{{QStringLiteral("width"), m_availableWidth},
                            {QStringLiteral("color"), unknownType.color},
                            {QStringLiteral("opacity"), unknownType.opacity}}};
    // Shares are taken of the shown types' sum, not of all files, so the strip is filled even when
    // further types exist.
    const qint64 total = typeTotalCount(shown);
    QVariantList segments;
    for (const HistoricalFileTypeStat &type : types) {
        const Paint paint = typeColor(types, type);
        segments.append(
            QVariantMap{{QStringLiteral("width"), segmentWidth(m_availableWidth, types.size(), type.fileCount, total)},
                        {QStringLiteral("color"), paint.color},
                        {QStringLiteral("opacity"), paint.opacity}});
    }
    return segments;
}

// Takes its types and paints from the same helpers as typeSegments, so entry and segment match by
// position and colour. Without types the legend is empty, although the strip still has its faint
// segment.
QVariantList QuickHistoryPresentation::legend() const
{
    const QList<HistoricalFileTypeStat> types = leadingTypes(metrics());
    QVariantList items;
    for (const HistoricalFileTypeStat &type : types) {
        const Paint paint = typeColor(types, type);
        items.append(
            QVariantMap{{QStringLiteral("color"), paint.color},
                        {QStringLiteral("opacity"), paint.opacity},
                        {QStringLiteral("text"), type.title + QLatin1Char(' ') + QString::number(type.fileCount)}});
    }
    return items;
}

QVariantList QuickHistoryPresentation::counters() const
{
    const HistoricalOrganizationMetrics shown = metrics();
    const auto counter = [](qint64 value, const QString &label) {
        // The number goes out as text without digit grouping: 12345 stays "12345" in every
        // language.
        return QVariantMap{{QStringLiteral("value"), QString::number(value)}, {QStringLiteral("label"), label}};
    };
    return {counter(shown.totalItems, ZavikLocalizer::phrase(QStringLiteral("已整理"), language())),
            counter(shown.todayItems, ZavikLocalizer::phrase(QStringLiteral("今日"), language())),
            counter(shown.last30DaysItems, ZavikLocalizer::phrase(QStringLiteral("近30日"), language()))};
}
