#pragma once

#include "model/operation_log.h"

#include <QList>

#include <algorithm>

// Whether any log of the history can still be undone (or redone): what enables an Undo (or Redo) wherever
// it is offered, whatever a view filters.
inline bool hasUndoableLog(const QList<OperationLog> &logs)
{
    return std::ranges::any_of(logs, &OperationLog::canUndo);
}

inline bool hasRedoableLog(const QList<OperationLog> &logs)
{
    return std::ranges::any_of(logs, &OperationLog::canRedo);
}
