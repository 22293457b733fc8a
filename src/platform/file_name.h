#pragma once

#include <QString>

namespace zavik {

// A file name split at its extension the way the desktop shows it: "Report.tar.gz" is "Report.tar"
// and "gz"; ".profile" and "notes." have no extension.
struct FileNameParts {
    QString base;
    QString extension; // without the dot; empty when there is none
};

FileNameParts splitFileName(const QString &name);

// "Report.zip", 2 → "Report-2.zip"; "README", 1 → "README-1".
QString numberedFileName(const QString &name, int number);

} // namespace zavik
