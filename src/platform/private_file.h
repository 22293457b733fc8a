#pragma once

#include <QByteArray>
#include <QString>

#include <expected>

namespace zavik {

// A file-system failure: which file, what was attempted and what the system said. Only the file's
// name goes into the description, never the folder it sits in.
struct FileError {
    QString fileName;
    QString operation; // "read", "write", "create the folder for", "remove", "move"
    QString message;

    bool operator==(const FileError &) const = default;
    QString description() const;
};

// Files only the user may read: folders 0700, files 0600, written by replacement so a reader sees the
// old content or the new, never a part.
namespace PrivateFiles {

// Creates `path` with any missing parents, each owner-only from the start, and restricts the folder
// itself to its owner.
std::expected<void, FileError> ensureDirectory(const QString &path);

// Writes `bytes` to `path` through a temporary file in the same folder that replaces it when complete;
// the result is 0600. A failure leaves any earlier file as it was. The folder must exist.
std::expected<void, FileError> writeAtomically(const QString &path, const QByteArray &bytes);

std::expected<QByteArray, FileError> readAll(const QString &path);

// Adds `bytes` at the end of `path` in one write, creating the file 0600 when it is missing. Not
// flushed to the disk. The folder must exist.
std::expected<void, FileError> append(const QString &path, const QByteArray &bytes);

} // namespace PrivateFiles

} // namespace zavik
