#include "store/zavik_store.h"

namespace {

// The local calendar day of `now` as [start, end) in milliseconds since the epoch; a day with a clock
// change is 23 or 25 hours long.
std::pair<qint64, qint64> localDayBounds(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    return {today.startOfDay().toMSecsSinceEpoch(), today.addDays(1).startOfDay().toMSecsSinceEpoch()};
}

} // namespace

void ZavikStore::connectHistoryNotifications()
{
    connect(this, &ZavikStore::logsChanged, this, &ZavikStore::filteredLogsChanged);
    connect(this, &ZavikStore::historyFilterChanged, this, &ZavikStore::filteredLogsChanged);
    connect(this, &ZavikStore::logsChanged, this, &ZavikStore::historicalOrganizationMetricsChanged);
    connect(this, &ZavikStore::appLanguageChanged, this, &ZavikStore::historicalOrganizationMetricsChanged);
}

QList<OperationLog> ZavikStore::filteredLogs() const
{
    verifyStoreThread("filteredLogs");
    if (m_historyFilter == OperationHistoryFilter::all) return m_logs;
    const auto passes = historyFilterTest();
    QList<OperationLog> logs;
    for (const OperationLog &log : m_logs)
        if (passes(log)) logs.append(log);
    return logs;
}

std::function<bool(const OperationLog &)> ZavikStore::historyFilterTest() const
{
    verifyStoreThread("historyFilterTest");
    switch (m_historyFilter) {
    case OperationHistoryFilter::all:
        break;
    case OperationHistoryFilter::background:
        return [](const OperationLog &log) { return log.executionOrigin == OperationExecutionOrigin::background; };
    case OperationHistoryFilter::undoable:
        return [](const OperationLog &log) { return log.canUndo; };
    case OperationHistoryFilter::redoable:
        return [](const OperationLog &log) { return log.canRedo; };
    case OperationHistoryFilter::locked:
        // Done and standing, and neither way back nor forward remains: an undone operation whose redo is
        // gone is not locked in place, its item is back where it was.
        return [](const OperationLog &log) {
            return log.outcome == OperationLogOutcome::completed && !log.canUndo && !log.canRedo && !log.isUndone();
        };
    case OperationHistoryFilter::today: {
        const auto [start, end] = localDayBounds(m_dependencies.now());
        return [start, end](const OperationLog &log) {
            const qint64 created = log.createdAt.toMSecsSinceEpoch();
            return created >= start && created < end;
        };
    }
    case OperationHistoryFilter::snapshots:
        return [](const OperationLog &log) { return log.snapshotID.has_value(); };
    }
    return [](const OperationLog &) { return true; };
}

HistoricalOrganizationMetrics ZavikStore::historicalOrganizationMetrics()
{
    verifyStoreThread("historicalOrganizationMetrics");
    const QDateTime now = m_dependencies.now();
    HistoricalMetricsCacheEntry key;
    key.signature = quint64(m_logs.size());
    if (!m_logs.isEmpty()) key.firstLogID = m_logs.constFirst().id;
    key.dayStart = QDateTime::fromMSecsSinceEpoch(localDayBounds(now).first, Qt::UTC);
    key.language = m_appLanguage;
    // The key does not look into the logs: a flag changed in place shows once the list itself changes.
    if (const auto &cached = m_historicalMetricsCache; cached && cached->signature == key.signature &&
                                                        cached->firstLogID == key.firstLogID &&
                                                        cached->dayStart == key.dayStart && cached->language == key.language)
        return cached->metrics;
    key.metrics = HistoricalOrganizationMetrics::build(m_logs, m_appLanguage, now,
                                                       [this](const OperationLog &log) { return estimatedSavedBytes(log); });
    m_historicalMetricsCache = std::move(key);
    return m_historicalMetricsCache->metrics;
}
