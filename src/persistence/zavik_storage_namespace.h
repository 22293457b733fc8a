#pragma once

#include <QString>

namespace ZavikStorageNamespace {

// $XDG_DATA_HOME/Zavik (by default ~/.local/share/Zavik). Only computes the location; each store creates
// what it needs, owner-only.
QString appSupportDirectory();

} // namespace ZavikStorageNamespace
