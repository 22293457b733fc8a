#pragma once

#include <QString>

#include <optional>

// The amount a compact number field hands over, on each keystroke and when its editing ends, or nothing
// when the typed text is to be dropped and the stored value stays. Number characters are kept in order and
// everything else is dropped; what is left must read as an ASCII base-10 64-bit integer of at least 1,
// which is clamped to at most 9999. An empty text, one with no number left in it, or a zero commits
// nothing: a field cleared or begun with "0" half-way through retyping must not store an amount that
// would empty the Trash.
std::optional<qint64> committedCompactNumber(const QString &text);
