#pragma once

#include "model/operation_log.h"

#include <QHash>
#include <QUrl>
#include <QUuid>

// Where the item of each undone log is now. An undo puts each step's item back at that step's source, but
// a pipeline (rename, then move, then tag) is undone step by step, newest first: the move's item went on
// back to where the rename had found it. So the place is followed through the undone steps of the same
// run that had carried the item there, to the source of the earliest. Logs not undone have no entry.
QHash<QUuid, QUrl> undoneItemLocations(const QList<OperationLog> &logs);
