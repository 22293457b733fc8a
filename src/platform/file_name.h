#pragma once

#include <QString>

namespace zavik {

// "Report.zip", 2 → "Report-2.zip"; "README", 1 → "README-1".
QString numberedFileName(const QString &name, int number);

} // namespace zavik
