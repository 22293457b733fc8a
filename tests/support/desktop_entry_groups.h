#pragma once

#include <QHash>
#include <QString>

// The groups of a desktop entry style key file (desktop entries, service menus, file-manager actions) by
// name, each a map of its keys as written; enough of the format for tests that check what is installed.
using DesktopEntryGroups = QHash<QString, QHash<QString, QString>>;

DesktopEntryGroups readDesktopEntryGroups(const QString &path);
