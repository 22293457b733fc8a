#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

// Finding destinations that no earlier plan and no existing item has taken.
struct PlanConflictDetector {
    // Answers whether an item exists at a path.
    using PathExists = std::function<bool(const QString &path)>;

    // The first of "name-1.ext" … "name-999.ext" (no dot for a name without extension) in the URL's
    // folder that neither exists nor is reserved (reserved paths are compared with the candidate's
    // standardized path); past 999, "<random UUID>-<full name>" without a further test.
    static QUrl firstAvailableDestination(const QUrl &url, const QSet<QString> &reservedPaths,
                                          const PathExists &pathExists);
};
