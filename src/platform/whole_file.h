#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <expected>

namespace zavik::WholeFile {

enum class Access { ownerOnly, asUsual };

// Replaces `path` with `bytes` through a temporary file beside it: every write is checked and the
// temporary file is on the disk before it is renamed over the old one. On any failure the temporary
// file is dropped and the old file stays as it was; the error is the errno value of the step that failed.
// `ownerOnly` makes the new file 0600 before its first byte.
std::expected<void, int> replace(const QString &path, const QByteArray &bytes, Access access);

// While one lives, every whole-file write in the process fails with `error` once `bytesBeforeFailure`
// bytes of it went in, as on a full disk; tests reach the writers of every layer this way.
class InjectedWriteFailure {
public:
    explicit InjectedWriteFailure(qint64 bytesBeforeFailure, int error = ENOSPC);
    ~InjectedWriteFailure();
    InjectedWriteFailure(const InjectedWriteFailure &) = delete;
    InjectedWriteFailure &operator=(const InjectedWriteFailure &) = delete;
};

} // namespace zavik::WholeFile
