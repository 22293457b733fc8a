#pragma once

// Folders compared as the file system knows them rather than by their spelling.

#include "platform/file_system_name.h"

#include <QHash>
#include <QString>

namespace zavik {

// The keys of the folders met in one pass over many paths. A folder's key is its real location (links
// resolved on the part of its path that is there, the rest as written) in composed form, case folded on a
// file system that takes names in any case for one (FAT, exFAT). Two spellings of one folder, through a link
// or in another case there, have one key, and a folder lies in another when its key lies under the other's.
// Each folder is looked up once per pass; not for sharing between threads.
class FolderKeys {
public:
    // `fileSystemName` names the file system holding a real path; none asks the system.
    explicit FolderKeys(FileSystemNamer fileSystemName = {});

    // The key of the folder at the absolute standardized `path`; a relative path is its own key.
    QString key(const QString &path);
    // The key of the item an absolute standardized path names: its folder's key and its name, folded with it.
    QString entryKey(const QString &path);
    // Whether two absolute standardized paths name one item, however either is spelt.
    bool isSameEntry(const QString &first, const QString &second);

private:
    struct Known {
        QString key;
        bool ignoresCase = false;
    };
    Known known(const QString &folder);

    FileSystemNamer m_fileSystemName;
    QHash<QString, Known> m_known;
};

} // namespace zavik
