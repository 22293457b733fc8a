#pragma once

#include "updates/update_error.h"

#include <QString>

#include <expected>
#include <functional>

// Puts a verified update in place of the running executable: copied beside it under a temporary name, synced,
// made 0755 and renamed over it, so the old one stays whole until the rename. `mayReplace` says whether the user
// may replace `target` (a system-wide install they may not write to); refused, nothing is touched.
std::expected<void, UpdateError> replaceExecutable(const QString &staged, const QString &target,
                                                   const std::function<bool(const QString &target)> &mayReplace);

// Whether the folder holding `target` is writable by this process, the condition for the rename.
bool mayReplaceExecutable(const QString &target);
