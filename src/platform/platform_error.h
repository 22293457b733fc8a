#pragma once

#include "model/canonical_text.h"

#include <QString>

// A failed system call, passed on unchanged to whoever asked: the errno value, what was being done
// and to which item (a file name, or a tool's path when a program could not be started).
struct PlatformError {
    int code = 0;
    QString operation; // "move", "copy", "start", …
    QString subject;

    auto fields() const { return std::tie(code, operation, subject); }

    // "Could not move “a.txt”: No such file or directory"
    QString localizedDescription() const;
    bool isNoSuchFile() const;

    static PlatformError fromErrno(int code, const QString &operation, const QString &subject);
};
