#pragma once

#include <QString>

// The name without the time suffix the Trash appends to a second item of the same name.
QString removingTrashDuplicateSuffix(const QString &name);
