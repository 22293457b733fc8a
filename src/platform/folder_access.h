#pragma once

#include <QString>

namespace zavik {

// Whether a folder can be listed: open it and read one entry.
enum class FolderAccess {
    readable,
    refused, // the system said no (EACCES, EPERM): a permission the user can grant
    missing, // nothing there, or something else went wrong: not a matter of permission
};

FolderAccess folderAccess(const QString &path);

} // namespace zavik
