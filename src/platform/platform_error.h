#pragma once

#include "model/canonical_text.h"
#include "model/zavik_language.h"

#include <QString>

// What a system call that failed was doing, which the message names in the user's words.
enum class PlatformOperation {
    move,
    copy,
    remove,
    createFolder,
    removeFolder,
    readTags,
    writeTags,
    list,
    moveToTrash,
    useTrash,
    start,
    registerLogin,
    write,
};

// A failed system call, passed on unchanged to whoever asked: the errno value, what was being done
// and to which item (a file name, or a tool's path when a program could not be started).
struct PlatformError {
    int code = 0;
    PlatformOperation operation = PlatformOperation::move;
    QString subject;

    auto fields() const { return std::tie(code, operation, subject); }

    // "Could not move “a.txt”: No such file or directory", in `language`.
    QString localizedDescription(ZavikLanguage language) const;
    bool isNoSuchFile() const;

    static PlatformError fromErrno(int code, PlatformOperation operation, const QString &subject);
};
