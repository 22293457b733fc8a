#pragma once

#include "model/cancellation_token.h"
#include "platform/mount_table.h"

#include <QDateTime>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// One folder with nothing at all in it, found below a chosen root.
struct EmptyFolderRecord {
    QUrl url;     // standardized
    QUrl rootURL; // the standardized root whose walk found it
    std::optional<QDateTime> modifiedAt;

    auto fields() const { return std::tie(url, rootURL, modifiedAt); }
    bool operator==(const EmptyFolderRecord &other) const { return fields() == other.fields(); }

    // The standardized path of `url`: the key of rows, selections and merging.
    QString id() const;
};

namespace zavik {

// Finds empty folders below chosen roots. Refuses "/", network and removable volumes, the system's
// folders and the user's settings and caches; never follows links nor enters ".git" folders.
class EmptyFolderScanner {
public:
    struct Environment {
        std::function<QList<MountEntry>()> mounts; // the process's mount table when empty
        QString homeFolder;                        // the user's home when empty
        // Where removable volumes are mounted; /media/$USER and /run/media/$USER when not given.
        std::optional<QStringList> mediaFolders;
        // The desktop's named user folders (Desktop, Templates, …); the system's own when not given.
        std::optional<QStringList> userFolders;
    };

    explicit EmptyFolderScanner(Environment environment = {});

    // Deepest folders first, then by path in file-browser order. A cancelled scan ends early with
    // what it found so far.
    QList<EmptyFolderRecord> scan(const QList<QUrl> &roots, const QList<QUrl> &excludedFolders,
                                  const CancellationToken &cancellation = {}) const;

private:
    bool isRefusedRoot(const QString &root) const;
    bool shouldExclude(const QString &path, QStringView name, const QStringList &excludedPaths) const;
    QList<EmptyFolderRecord> scanRoot(const QString &root, const QStringList &excludedPaths,
                                      const CancellationToken &cancellation) const;

    QList<MountEntry> m_mounts;
    QString m_home;
    QStringList m_mediaFolders;
    QStringList m_protected;
    QStringList m_userFolders;
};

// Whether the folder holds nothing at all, hidden entries counting; none when it cannot be listed. A link
// at `path` is not followed.
std::optional<bool> folderIsEmpty(const QString &path);

} // namespace zavik
