#pragma once

#include "platform/directory_listing.h"

#include <QString>

#include <functional>

namespace zavik {

// Calls `visit` with each launcher file (".desktop") below an applications folder and its status, until it
// answers false. Folders below it are entered (they make part of the launcher's id) unless hidden or
// linked; the folder itself may be a link.
void walkLaunchers(const QString &folder, const std::function<bool(const QString &path, const ItemStatus &)> &visit);

} // namespace zavik
