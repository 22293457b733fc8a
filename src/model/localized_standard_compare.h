#pragma once

#include <QString>

namespace zavik {

// The name order a file browser uses: letter case ignored, runs of digits compared by value ("file2"
// before "File10"), in the current default locale. Negative, zero or positive like QString::compare.
int localizedStandardCompare(const QString &a, const QString &b);

// The same order without a locale's collation rules; used where the locale has none (the C locale).
int numericCaseInsensitiveCompare(const QString &a, const QString &b);

} // namespace zavik
