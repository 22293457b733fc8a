#pragma once

#include <QStringList>

// The calls made so far to the store operations that still stand in for their features (the
// automation switch, undo and redo), as "name(argument…)",
// oldest first; taking them empties the record. For tests until those features land.
QStringList takeExternalCommandPlaceholderCalls();
