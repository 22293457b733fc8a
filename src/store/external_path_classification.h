#pragma once

#include "model/monitored_folder.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The paths of an outside command sorted into those inside a watched folder and those the user must
// confirm first. Both sides are compared after symbolic links are resolved, so a link inside a watched
// folder that points elsewhere is outside; a path that does not resolve is outside as given.
struct ExternalPathClassification {
    QList<QUrl> inside;  // resolved, in the command's order
    QList<QUrl> outside; // resolved where possible, in the command's order
    bool operator==(const ExternalPathClassification &) const = default;
};

// The target of a path with every link followed, none when it cannot be resolved (missing, no access).
using PathResolver = std::function<std::optional<QString>(const QString &path)>;
std::optional<QString> resolvedRealPath(const QString &path);

// Every watched folder counts, enabled or not.
ExternalPathClassification classifyExternalPaths(const QList<QUrl> &urls, const QList<MonitoredFolder> &folders,
                                                 const PathResolver &resolve = resolvedRealPath);
