#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavik {

// The file system's bytes for a path when they name exactly that path. None for a path holding U+0000
// (the system would stop reading it there) or text that does not survive encoding (a lone surrogate
// becomes U+FFFD, another item's name): acting on such bytes would touch an item nobody named.
std::optional<QByteArray> exactPathBytes(const QString &path);

} // namespace zavik
