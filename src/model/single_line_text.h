#pragma once

// A file name or path shown on one line (a row of the run panel, of the Dry Run or the history, the status
// line). A name may hold line breaks, and a one-line text would show only what stands before the first:
// each break (CR LF counted once) is shown as "↵" instead, so the whole name stays readable.

#include <QString>

namespace zavik {

inline constexpr char16_t shownLineBreak = u'\u21B5';

QString singleLineText(QStringView text);

} // namespace zavik
