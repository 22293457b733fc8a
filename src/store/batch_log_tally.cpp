#include "store/batch_log_tally.h"

void BatchLogTally::record(const OperationLog &log)
{
    m_outcomes.insert(log.id, log.outcome);
    // A completed log amended to failed no longer counts its item.
    if (log.outcome == OperationLogOutcome::completed)
        m_openCompleted.insert(log.id, OrganizedStep::of(log));
    else
        m_openCompleted.remove(log.id);
}

void BatchLogTally::close()
{
    if (m_openCompleted.isEmpty()) return;
    m_closedItems = organizedItems();
    m_openCompleted = {};
}

qsizetype BatchLogTally::organizedItems() const
{
    if (m_openCompleted.isEmpty()) return m_closedItems;
    // Logs recorded after the batch closed (none on the roads that close one) count on their own.
    return m_closedItems + organizedItemCount(m_openCompleted.values()).items;
}
