/*
 * Folds a batch of operation logs into an optional running count: a feed of 4 that absorbs two
 * background rule operations becomes 6, its rows unchanged.
 */
#include "app/sidebar_activity_feed.h"

#include "model/sidebar_activity_item.h"

#include <algorithm>

std::optional<SidebarActivityFeed> SidebarActivityFeed::absorbing(const QList<OperationLog> &newLogs,
                                                                  const std::optional<SidebarActivityFeed> &into)
{
    const int added = int(std::ranges::count_if(newLogs, &isBackgroundRuleOperation));
    if (added == 0) return into;
    if (!into) return SidebarActivityFeed{added, 3};
    return SidebarActivityFeed{into->count + added, into->rows};
}
