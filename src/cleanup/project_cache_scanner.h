#pragma once

#include "model/cancellation_token.h"
#include "model/monitored_folder.h"
#include "model/project_cache_record.h"

#include <QList>
#include <QStringList>

namespace zavik {

// Finds the build and dependency caches inside software projects of the watched folders, with what
// they hold. Reads only; never follows links nor enters hidden folders on the way to a project.
class ProjectCacheScanner {
public:
    // An entry of one of these names makes a folder a project.
    static const QStringList projectMarkerNames;
    // A folder inside a project whose lower-cased name is one of these is a cache.
    static const QStringList cacheDirectoryNames;

    // The caches of every enabled folder, larger first, then by path in file-browser order; a cache in
    // two overlapping folders is listed for each. Empty when cancelled.
    QList<ProjectCacheRecord> scan(const QList<MonitoredFolder> &folders,
                                   const CancellationToken &cancellation = {}) const;

    // One folder's caches, each once, in no particular order.
    QList<ProjectCacheRecord> scan(const MonitoredFolder &folder, const CancellationToken &cancellation) const;
};

} // namespace zavik
