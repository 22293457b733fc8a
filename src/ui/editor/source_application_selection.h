#pragma once

// The source-application value of a condition read as a list of names: whether a name is in it, and the
// value with a name added.

#include <QString>

#include <optional>

// True when a name of `selection` equals `name` ignoring letter case.
bool sourceApplicationIsSelected(const QString &selection, const QString &name);

// The value with `name` appended, the names before it written in canonical form (trimmed, joined by
// ", "); none when the name is already there, so choosing a name twice never removes it.
std::optional<QString> sourceApplicationSelecting(const QString &selection, const QString &name);
