#pragma once

#include "model/operation_log.h"
#include "store/organized_item_count.h"

#include <QHash>

// What the logs of one operation batch came to, all of them, however few of them the history still holds:
// the outcome of each (a log recorded again counts once, with its newest outcome) and the items its
// completed logs acted on. Of the completed logs only what the count reads is held, and only while the batch
// is open; closing it folds them into its item count.
class BatchLogTally {
public:
    void record(const OperationLog &log);
    void close();

    bool contains(const QUuid &logID) const { return m_outcomes.contains(logID); }
    const QHash<QUuid, OperationLogOutcome> &outcomes() const { return m_outcomes; }
    // Each item once, however many of the batch's logs acted on it (see organizedItemCount).
    qsizetype organizedItems() const;

private:
    QHash<QUuid, OperationLogOutcome> m_outcomes;
    QHash<QUuid, OrganizedStep> m_openCompleted;
    qsizetype m_closedItems = 0;
};
