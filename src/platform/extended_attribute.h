#pragma once

// Reading one extended attribute whole. Linux keeps at most 64 KiB in one value.

#include <QByteArray>

#include <expected>

namespace zavik {

// The value of `attribute` of the item at `path`, a final symbolic link followed. ENODATA when the
// item has no such attribute (ENOTSUP where its file system keeps none); any other failure is an errno.
std::expected<QByteArray, int> extendedAttribute(const QByteArray &path, const char *attribute);

// The same for the entry `name` of the open `directory` (found at `directoryPath`), a symbolic link
// not followed. The lookup is relative to the open directory where the kernel can do that
// (getxattrat, Linux 6.13); older kernels are asked for the entry's full path.
std::expected<QByteArray, int> extendedAttributeAt(int directory, const QByteArray &directoryPath,
                                                   const QByteArray &name, const char *attribute);

} // namespace zavik
