#include "platform/data_file.h"

#include "platform/exact_path_bytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

namespace zavik {

namespace {

constexpr qint64 chunkBytes = 256 * 1024;

// Fills `buffer` with `size` bytes, fewer only where the file ends; -1 when a read fails. Some file systems
// hand out less than asked before the end: a short read is no end, and taking it for one would compare or
// sum only part of a file.
qint64 readUpTo(int descriptor, char *buffer, qint64 size)
{
    qint64 filled = 0;
    while (filled < size) {
        const ssize_t got = ::read(descriptor, buffer + filled, size_t(size - filled));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        filled += got;
    }
    return filled;
}

} // namespace

std::optional<OpenedRegularFile> openRegularFile(const QString &path)
{
    const std::optional<QByteArray> bytes = exactPathBytes(path);
    if (!bytes) return std::nullopt;
    OpenedRegularFile opened{
        OwnedDescriptor{::open(bytes->constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY)}, {}};
    if (opened.descriptor.fd < 0 || ::fstat(opened.descriptor.fd, &opened.status) != 0 ||
        !S_ISREG(opened.status.st_mode))
        return std::nullopt;
    return opened;
}

std::optional<QByteArray> readRegularFileAsData(const QString &path, qsizetype limit)
{
    const std::optional<OpenedRegularFile> file = openRegularFile(path);
    if (!file) return std::nullopt;
    QByteArray bytes(std::min<qint64>(file->status.st_size, limit), Qt::Uninitialized);
    const qint64 filled = readUpTo(file->descriptor.fd, bytes.data(), bytes.size());
    if (filled < 0) return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

std::optional<bool> haveSameData(const QString &first, const QString &second, const CancellationToken &cancellation)
{
    const std::optional<OpenedRegularFile> one = openRegularFile(first);
    const std::optional<OpenedRegularFile> other = openRegularFile(second);
    if (!one || !other) return std::nullopt;
    std::vector<char> left(chunkBytes);
    std::vector<char> right(chunkBytes);
    for (;;) {
        if (cancellation.isCancelled()) return std::nullopt;
        const qint64 leftSize = readUpTo(one->descriptor.fd, left.data(), chunkBytes);
        const qint64 rightSize = readUpTo(other->descriptor.fd, right.data(), chunkBytes);
        if (leftSize < 0 || rightSize < 0) return std::nullopt;
        if (leftSize != rightSize || std::memcmp(left.data(), right.data(), size_t(leftSize)) != 0) return false;
        if (leftSize < chunkBytes) return true; // both ended here
    }
}

std::optional<DataChecksum> dataChecksum(const QString &path, const CancellationToken &cancellation)
{
    const std::optional<OpenedRegularFile> file = openRegularFile(path);
    if (!file) return std::nullopt;
    std::vector<char> buffer(chunkBytes);
    DataChecksum sum{quint32(::crc32(0, nullptr, 0)), 0};
    for (;;) {
        if (cancellation.isCancelled()) return std::nullopt;
        const qint64 got = readUpTo(file->descriptor.fd, buffer.data(), chunkBytes);
        if (got < 0) return std::nullopt;
        sum.crc32 = quint32(::crc32(sum.crc32, reinterpret_cast<const Bytef *>(buffer.data()), uInt(got)));
        sum.byteSize += got;
        if (got < chunkBytes) return sum;
    }
}

} // namespace zavik
