#pragma once

#include <QString>

#include <optional>

// The amount a compact number field commits when its editing ends (Return or focus leaving), or nothing
// when the typed text is to be dropped and the field shows the stored value again. Number characters are
// kept in order and everything else is dropped; what is left must read as an ASCII base-10 64-bit integer,
// which is clamped to 1…9999. An empty text, or one with no number left in it, commits nothing: a field
// cleared half-way through retyping must not store an amount of its own.
std::optional<qint64> committedCompactNumber(const QString &text);
