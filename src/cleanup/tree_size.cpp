/*
 * Adds up the sizes and count of the regular files in a folder tree and finds their latest
 * modification time, walking it with a list of folders still to visit instead of recursion, so
 * deep nesting does not use up the call stack.
 */
#include "cleanup/tree_size.h"

#include "platform/directory_listing.h"

#include <algorithm>

namespace zavik {

TreeSize measureTree(const QByteArray &folder, bool includeHidden, const CancellationToken &cancellation)
{
    TreeSize size;
    QList<QByteArray> pending{folder};
    while (!pending.isEmpty()) {
        const QByteArray current = pending.takeLast();
        const auto entries = listDirectory(current, false, includeHidden);
        if (!entries) continue;
        for (const DirectoryItem &entry : *entries) {
            if (cancellation.isCancelled()) return size;
            if (!entry.status || (!includeHidden && entry.name.startsWith('.'))) continue;
            if (entry.status->type == ItemStatus::Type::regularFile) {
                size.bytes += entry.status->byteSize;
                ++size.files;
                // The first file's own time seeds the maximum: times 100 and then 50 leave 100.
                size.latestModifiedNanoseconds =
                    std::max(size.latestModifiedNanoseconds.value_or(entry.status->modifiedNanoseconds),
                             entry.status->modifiedNanoseconds);
            } else if (entry.status->type == ItemStatus::Type::directory) {
                pending.append(current + '/' + entry.name);
            }
        }
    }
    return size;
}

} // namespace zavik
