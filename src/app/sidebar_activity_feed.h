#pragma once

#include "model/operation_log.h"

#include <QMetaType>
#include <QObject>

#include <optional>

// The activity the collapsed sidebar announces: how many files background runs organised, and how many
// rows its card lists.
struct SidebarActivityFeed {
    Q_GADGET
    Q_PROPERTY(int count MEMBER count)
    Q_PROPERTY(int rows MEMBER rows)

public:
    int count = 0;
    int rows = 0;

    bool operator==(const SidebarActivityFeed &) const = default;

    // `into` with the batch's background rule operations added to its count; a new feed lists three rows. A
    // batch without such operations leaves the feed as it was, an absent one absent.
    static std::optional<SidebarActivityFeed> absorbing(const QList<OperationLog> &newLogs,
                                                        const std::optional<SidebarActivityFeed> &into);
};

Q_DECLARE_METATYPE(SidebarActivityFeed)
