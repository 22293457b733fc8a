#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavik {

// The first `limit` bytes of a regular file read as data: a link is not followed and a special file (a
// pipe, a device) is neither waited on nor read, so a planted name cannot stall or redirect the reader.
// None when the path is no regular file or cannot be read.
std::optional<QByteArray> readRegularFileAsData(const QString &path, qsizetype limit);

} // namespace zavik
