#pragma once

#include <QString>

namespace zavik {

// Text limits count what a reader sees as one character (an extended grapheme cluster: a letter with
// its combining marks, an emoji sequence, CR LF), never bytes or UTF-16 code units.
qsizetype graphemeCount(const QString &text);

// The first `count` user-perceived characters of `text` (all of it when it is shorter).
QString graphemePrefix(const QString &text, qsizetype count);

} // namespace zavik
