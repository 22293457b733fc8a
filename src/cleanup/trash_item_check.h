#pragma once

#include <QString>

namespace zavik {

// Whether `itemPath` lies directly in the "files" folder of a Trash that passes the Trash scan's checks as
// the disk stands now: "files" a real folder, and a volume's Trash (".Trash/<uid>" or ".Trash-<uid>")
// the user's own real folder. The clean-up asks right before deleting, since a removable or shared
// volume may have changed since the scan.
bool trashItemPassesChecks(const QString &itemPath, uint userID);

} // namespace zavik
