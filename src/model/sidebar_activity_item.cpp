#include "model/sidebar_activity_item.h"

#include "model/path_components.h"
#include "model/rule_display_name.h"
#include "model/zavik_localizer.h"

namespace {

SidebarActivityItem item(const OperationLog &log, ZavikLanguage language, const std::optional<QUuid> &undoableID)
{
    QString fileName = zavik::lastPathComponent(log.destinationURL.path());
    if (fileName.isEmpty()) fileName = zavik::lastPathComponent(log.sourceURL.path());
    return {log.id,
            log.createdAt,
            ruleDisplayName(log.ruleName.value_or(QString()), language),
            ZavikLocalizer::phrase(zavik::rawValue(log.actionKind), language),
            fileName,
            undoableID == log.id};
}

} // namespace

bool isBackgroundRuleOperation(const OperationLog &log)
{
    return log.executionOrigin == OperationExecutionOrigin::background && log.ruleID.has_value();
}

int backgroundRuleOperationCount(const QList<OperationLog> &logs, int upTo)
{
    int count = 0;
    for (const OperationLog &log : logs) {
        if (count >= upTo) break;
        if (isBackgroundRuleOperation(log)) ++count;
    }
    return count;
}

QList<SidebarActivityItem> SidebarActivityItem::recent(const QList<OperationLog> &from, ZavikLanguage language,
                                                       int limit)
{
    if (limit < 1) return {};
    // The walk ends at the last row, so an undoable log further down is never met.
    QList<const OperationLog *> picked;
    std::optional<QUuid> undoableID;
    for (const OperationLog &log : from) {
        if (!undoableID && log.canUndo) undoableID = log.id;
        if (!isBackgroundRuleOperation(log)) continue;
        picked.append(&log);
        if (picked.size() >= limit) break;
    }
    QList<SidebarActivityItem> items;
    items.reserve(picked.size());
    for (const OperationLog *log : picked)
        items.append(item(*log, language, undoableID));
    return items;
}
