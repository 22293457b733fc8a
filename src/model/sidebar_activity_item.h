#pragma once

#include "model/operation_log.h"

// A log the sidebar announces: started by background automation for a rule. Nothing else of the log counts,
// its outcome included.
bool isBackgroundRuleOperation(const OperationLog &log);
// How many of `logs` are background rule operations, counting no further than `upTo`.
int backgroundRuleOperationCount(const QList<OperationLog> &logs, int upTo);

// One row of the sidebar's activity card; `id` is its log's.
struct SidebarActivityItem {
    QUuid id;
    QDateTime createdAt;
    QString ruleName;
    QString actionName;
    QString fileName;
    bool canUndo = false;

    auto fields() const { return std::tie(id, createdAt, ruleName, actionName, fileName, canUndo); }

    // The first `limit` background rule operations of `from` (newest first), named in `language`. Only the
    // row of the newest undoable log met on the way offers undo, none when that log is not a row.
    static QList<SidebarActivityItem> recent(const QList<OperationLog> &from, ZavikLanguage language, int limit);
};
