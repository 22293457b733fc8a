#pragma once

#include "platform/file_tree.h"

#include <QString>

#include <optional>

namespace zavik {

// Whether `itemPath` lies directly in the "files" folder of a Trash that passes the Trash scan's checks as
// the disk stands now: "files" a real folder, and a volume's Trash (".Trash/<uid>" or ".Trash-<uid>")
// the user's own real folder. The clean-up asks right before deleting, since a removable or shared
// volume may have changed since the scan.
bool trashItemPassesChecks(const QString &itemPath, uint userID);
// The same checks; the "files" folder they passed, as the file system knows it, so that the deletion can
// make sure it still acts in that folder.
std::optional<filetree::FolderIdentity> checkedTrashFilesFolder(const QString &itemPath, uint userID);

} // namespace zavik
