#pragma once

#include "model/cancellation_token.h"

#include <QByteArray>

#include <optional>

namespace zavik {

struct TreeSize {
    qint64 bytes = 0; // logical sizes of the regular files
    qint64 files = 0;
    std::optional<qint64> latestModifiedNanoseconds; // of the regular files counted; none when none was
};

// Sums the regular files below `folder` without following any symbolic link (a link counts nothing).
// Hidden entries, and everything inside hidden folders, count only with `includeHidden`. Folders that
// cannot be read are passed over. A cancelled walk stops at its next entry with the sums so far.
TreeSize measureTree(const QByteArray &folder, bool includeHidden, const CancellationToken &cancellation);

} // namespace zavik
