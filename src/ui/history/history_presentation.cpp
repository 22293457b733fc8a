#include "ui/history/history_presentation.h"

#include "model/navigation_types.h"
#include "model/undoable_logs.h"
#include "model/zavik_localizer.h"
#include "store/undone_item_locations.h"
#include "ui/history/operation_log_row_values.h"

#include <algorithm>

namespace {

constexpr std::chrono::milliseconds searchDebounce(200);

} // namespace

HistoryPresentation::HistoryPresentation(QObject *parent)
    : QObject(parent), m_debounce(StoreTimer::make())
{
    using Role = KeyedListModel<OperationLog>::Role;
    // Row values depend on the language and the rules as well as on the log, so they are computed as
    // the view asks for them; a change of either refreshes the rows in place.
    const auto value = [this](auto member) {
        return [this, member](const OperationLog &log) { return QVariant(rowValues(log).*member); };
    };
    m_model = new KeyedListModel<OperationLog>(
        {Role{"logID", [](const OperationLog &log) { return QVariant(log.id.toString()); }},
         Role{"symbol", value(&OperationLogRowValues::symbol)},
         Role{"symbolColor", value(&OperationLogRowValues::symbolColor)},
         Role{"statusTitle", value(&OperationLogRowValues::statusTitle)},
         Role{"statusColor", value(&OperationLogRowValues::statusColor)},
         Role{"destinationPath", value(&OperationLogRowValues::destinationPath)},
         Role{"metadataText", value(&OperationLogRowValues::metadataText)},
         Role{"metadataColor", value(&OperationLogRowValues::metadataColor)},
         Role{"time", value(&OperationLogRowValues::time)},
         Role{"date", value(&OperationLogRowValues::date)}},
        this);
}

void HistoryPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    m_search.invalidate();
    if (m_store) {
        connect(m_store, &ZavikStore::logsChanged, this, [this] {
            if (!m_store->logsRecordedOnTop()) m_search.invalidate(); // else every earlier log is as it was
            refreshUndoRedo();
        });
        connect(m_store, &ZavikStore::filteredLogsChanged, this, &HistoryPresentation::followLogs);
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            republish();
            m_model->refreshAllRows();
        });
        connect(m_store, &ZavikStore::rulesChanged, m_model, [this] {
            m_rowValues.clear();
            m_model->refreshAllRows();
        });
    }
    refreshUndoRedo();
    republish();
    Q_EMIT storeChanged();
}

void HistoryPresentation::setTimerFactory(const StoreTimerFactory &makeTimer)
{
    m_debounce = makeTimer();
}

void HistoryPresentation::setSearchQuery(const QString &query)
{
    if (query == m_searchQuery) return;
    m_searchQuery = query;
    Q_EMIT searchQueryChanged();
    // Every keystroke starts the wait again; only the text that rests is searched.
    m_debounce->start(searchDebounce, [this] {
        if (m_debouncedSearchQuery == m_searchQuery) return;
        m_debouncedSearchQuery = m_searchQuery;
        republish();
    });
}

ZavikLanguage HistoryPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

const OperationLogRowValues &HistoryPresentation::rowValues(const OperationLog &log) const
{
    auto found = m_rowValues.find(log.id);
    if (found == m_rowValues.end()) {
        const auto location = m_undoneLocations.constFind(log.id);
        found = m_rowValues.insert(log.id, operationLogRowValues(log, m_store ? m_store->rules() : QList<OrganizationRule>(),
                                                                 language(),
                                                                 location == m_undoneLocations.cend()
                                                                     ? std::nullopt
                                                                     : std::optional(*location)));
    }
    return *found;
}

void HistoryPresentation::republish()
{
    m_rowValues.clear(); // a log may have changed under its old id (undone, amended)
    // Over every log, not only those shown: the step that took an item further back may be filtered out.
    m_undoneLocations = m_store ? undoneItemLocations(m_store->logs()) : QHash<QUuid, QUrl>();
    m_model->setRecords(m_store ? m_search.filtered(m_store->filteredLogs(), m_debouncedSearchQuery, language())
                                : QList<OperationLog>());
    m_publishedIDs.clear();
    if (m_store) {
        m_publishedIDs.reserve(m_store->logs().size());
        for (const OperationLog &log : m_store->logs())
            m_publishedIDs.append(log.id);
    }
    m_publishedFilter = m_store ? m_store->historyFilter() : OperationHistoryFilter::all;
    Q_EMIT changed();
}

void HistoryPresentation::followLogs()
{
    // Logs arrive with every file organised in the background: walking the whole history for each, and
    // announcing every property of the page again, made the page slow the organising down.
    if (!takeInRecordedLogs()) republish();
}

bool HistoryPresentation::takeInRecordedLogs()
{
    const std::optional<qsizetype> recorded = m_store ? m_store->logsRecordedOnTop() : std::nullopt;
    if (!recorded || m_store->historyFilter() != m_publishedFilter) return false;
    const QList<OperationLog> &logs = m_store->logs();
    const qsizetype count = *recorded;
    const qsizetype dropped = m_publishedIDs.size() + count - logs.size();
    if (count <= 0 || count > logs.size() || dropped < 0) return false;
    // The capacity drops the oldest logs of each outcome: from the end, both histories agree but for them.
    QSet<QUuid> gone;
    qsizetype before = m_publishedIDs.size() - 1;
    qsizetype now = logs.size() - 1;
    while (gone.size() < dropped && before >= 0) {
        if (now >= count && logs.at(now).id == m_publishedIDs.at(before))
            --now;
        else
            gone.insert(m_publishedIDs.at(before));
        --before;
    }
    if (gone.size() != dropped || before != now - count) return false; // not the history the rows show
    const QList<OperationLog> fresh = logs.first(count);
    // An undone log carries the place of its item to the steps that took it further; the rows show it.
    // Only undone logs take part, and each of those has a place, so a dropped log that had none changes
    // nothing (a full history drops one for every log recorded: no walk of it each time).
    const bool droppedUndone =
        std::ranges::any_of(gone, [this](const QUuid &id) { return m_undoneLocations.contains(id); });
    if (droppedUndone || std::ranges::any_of(fresh, &OperationLog::isUndone)) {
        if (undoneItemLocations(logs) != m_undoneLocations) return false;
    }
    const auto passes = m_store->historyFilterTest();
    QList<OperationLog> shown;
    for (const OperationLog &log : fresh)
        if (passes(log)) shown.append(log);
    // The empty states follow whether there is any log and whether any is shown; nothing else changed.
    const bool hadLogs = !m_publishedIDs.isEmpty();
    const bool hadRows = !displayedLogs().isEmpty();
    m_model->removeKeys(gone);
    m_model->insertAtTop(m_search.filtered(shown, m_debouncedSearchQuery, language()));
    // The dropped ids all lie past the last one the search above looked at.
    m_publishedIDs.erase(std::remove_if(m_publishedIDs.begin() + (before + 1), m_publishedIDs.end(),
                                        [&gone](const QUuid &id) { return gone.contains(id); }),
                         m_publishedIDs.end());
    m_publishedIDs.insert(0, count, QUuid());
    for (qsizetype i = 0; i < count; ++i)
        m_publishedIDs[i] = fresh.at(i).id;
    if (hadLogs != !logs.isEmpty() || hadRows != !displayedLogs().isEmpty()) Q_EMIT changed();
    return true;
}

HistoryPresentation::Content HistoryPresentation::content() const
{
    if (!m_store || m_store->logs().isEmpty()) return Content::emptyHistory;
    return displayedLogs().isEmpty() ? Content::noMatch : Content::list;
}

QString HistoryPresentation::emptyTitle() const
{
    return ZavikLocalizer::phrase(content() == Content::emptyHistory ? QStringLiteral("还没有操作记录")
                                                                     : QStringLiteral("没有匹配的操作记录"),
                                  language());
}

QString HistoryPresentation::emptyMessage() const
{
    if (content() == Content::emptyHistory)
        return ZavikLocalizer::phrase(QStringLiteral("执行一次模拟方案后，这里会生成可撤销的整理历史。"), language());
    if (!m_debouncedSearchQuery.trimmed().isEmpty())
        return ZavikLocalizer::phrase(QStringLiteral("调整搜索关键词，或切换过滤条件查看其他记录。"), language());
    if (m_store && m_store->historyFilter() == OperationHistoryFilter::background)
        return ZavikLocalizer::phrase(QStringLiteral("后台自动执行的日志会显示在这里。"), language());
    return ZavikLocalizer::phrase(QStringLiteral("切换过滤条件可以查看其他整理历史。"), language());
}

QString HistoryPresentation::emptySymbol() const
{
    return content() == Content::emptyHistory ? QStringLiteral("clock") : QStringLiteral("line.3.horizontal.decrease.circle");
}

void HistoryPresentation::refreshUndoRedo()
{
    const bool canUndo = m_store && hasUndoableLog(m_store->logs());
    const bool canRedo = m_store && hasRedoableLog(m_store->logs());
    if (canUndo == m_canUndo && canRedo == m_canRedo) return;
    m_canUndo = canUndo;
    m_canRedo = canRedo;
    Q_EMIT changed();
}

int HistoryPresentation::filterIndex() const
{
    return m_store ? zavik::casePosition(m_store->historyFilter()) : 0;
}

void HistoryPresentation::setFilterIndex(int index)
{
    const auto &filters = zavik::allCases<OperationHistoryFilter>();
    if (m_store && index >= 0 && index < filters.size()) m_store->setHistoryFilter(filters.at(index));
}

QStringList HistoryPresentation::filterTitles() const
{
    QStringList titles;
    for (const OperationHistoryFilter filter : zavik::allCases<OperationHistoryFilter>())
        titles.append(localizedTitle(filter, language()));
    return titles;
}

QVariantMap HistoryPresentation::texts() const
{
    const ZavikLanguage lang = language();
    const auto phrase = [lang](const char *source) { return ZavikLocalizer::phrase(QString::fromUtf8(source), lang); };
    return {{QStringLiteral("searchPlaceholder"), phrase("搜索文件、路径、动作或快照")},
            {QStringLiteral("undo"), phrase("撤销上次整理")},
            {QStringLiteral("redo"), phrase("重做上次整理")},
            {QStringLiteral("columnRecord"), phrase("操作记录")},
            {QStringLiteral("columnStatus"), phrase("状态")},
            {QStringLiteral("columnTime"), phrase("时间")}};
}

QStringList HistoryPresentation::statusTitles() const
{
    return OperationLog::statusTitles(language());
}

void HistoryPresentation::undo()
{
    if (m_store) m_store->undoLast();
}

void HistoryPresentation::redo()
{
    if (m_store) m_store->redoLast();
}
