#pragma once

#include "model/cancellation_token.h"
#include "platform/owned_descriptor.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <sys/stat.h>

namespace zavik {

// The readers below take a regular file as data: a link is not followed and a special file (a pipe, a
// device) is neither waited on nor read, so a planted name cannot stall or redirect the reader. Whole
// files are read a chunk at a time, however large they are.

struct OpenedRegularFile {
    OwnedDescriptor descriptor;
    struct stat status {};
};

// A regular file opened for reading, with its status. Non-blocking, so that a pipe put where a file was opens
// at once and is then turned away. None when the path is no regular file or cannot be opened.
std::optional<OpenedRegularFile> openRegularFile(const QString &path);

// The first `limit` bytes of a regular file. None when the path is no regular file or cannot be read.
std::optional<QByteArray> readRegularFileAsData(const QString &path, qsizetype limit);

// Whether two regular files hold the same bytes, read side by side and stopped at the first difference.
// None when either cannot be read, or once `cancellation` is set.
std::optional<bool> haveSameData(const QString &first, const QString &second, const CancellationToken &cancellation);

struct DataChecksum {
    quint32 crc32 = 0; // as a ZIP archive records its members'
    qint64 byteSize = 0;
};

// The CRC-32 and length of a regular file's bytes. None when it cannot be read, or once `cancellation` is set.
std::optional<DataChecksum> dataChecksum(const QString &path, const CancellationToken &cancellation);

} // namespace zavik
