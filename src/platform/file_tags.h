#pragma once

// Tags as the desktop's file managers keep them: the extended attribute `user.xdg.tags`, a
// comma-separated list of names in the order they were given.

#include <QByteArray>
#include <QStringList>

#include <expected>

namespace zavik::filetags {

inline constexpr char attributeName[] = "user.xdg.tags";

// An item without the attribute has no tags; any other failure is an errno.
std::expected<QStringList, int> read(const QByteArray &path);

// An empty list removes the attribute.
int write(const QByteArray &path, const QStringList &tags);

QStringList decode(const QByteArray &value);
QByteArray encode(const QStringList &tags);

} // namespace zavik::filetags
