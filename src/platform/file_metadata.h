#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace zavik {

// The device a path lives on (st_dev of the path, or of its nearest existing ancestor for a path
// that does not exist yet, such as a planned destination). Two paths with the same identity can be
// renamed into each other.
std::optional<quint64> volumeIdentity(const QString &path);

// The top folder of the mount holding an existing item: its highest ancestor on the same device.
std::optional<QString> mountPoint(const QString &path);

// Where the mount holding an existing item is attached, as the kernel lists it for this process (the
// item's statx mount id looked up in /proc/self/mountinfo); none when either cannot be read.
std::optional<QString> mountedVolume(const QString &path);

// The creation time, where the file system records one (statx birth time); none otherwise.
std::optional<QDateTime> birthTime(const QString &path);

} // namespace zavik
