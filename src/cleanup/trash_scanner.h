#pragma once

#include "model/cancellation_token.h"
#include "model/trash_record.h"
#include "platform/mount_table.h"

#include <QList>
#include <QUrl>

#include <functional>
#include <optional>

// The state of one Trash folder as the last scan found it.
struct TrashScanDiagnostic {
    QUrl rootURL; // standardized
    bool exists = false;
    bool isDirectory = false; // false too for a volume Trash that fails the ownership checks
    bool isReadable = false;
    std::optional<qint64> childCount;           // none when not listed or the listing failed
    std::optional<QString> errorDescription;    // the listing's error

    auto fields() const { return std::tie(rootURL, exists, isDirectory, isReadable, childCount, errorDescription); }
    bool operator==(const TrashScanDiagnostic &other) const { return fields() == other.fields(); }
};

struct TrashScanResult {
    QList<TrashRecord> records; // in clean-up order
    QList<TrashScanDiagnostic> diagnostics;
};

namespace zavik {

// Lists the top-level items of the user's Trash folders: the home Trash, then the per-user Trash of
// every mounted volume that is not a pseudo or image file system. Reads only; creates nothing.
class TrashScanner {
public:
    // The mount table and user id are the process's own unless given.
    explicit TrashScanner(QString homeTrash = QString(), std::function<QList<MountEntry>()> mounts = {},
                          std::optional<uint> userID = std::nullopt);

    TrashScanResult scanWithDiagnostics(const CancellationToken &cancellation) const;

private:
    QString m_homeTrash;
    std::function<QList<MountEntry>()> m_mounts;
    uint m_userID;
};

} // namespace zavik
