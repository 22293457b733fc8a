#pragma once

#include <QMetaType>
#include <QObject>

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
};

Q_DECLARE_METATYPE(SidebarActivityFeed)
