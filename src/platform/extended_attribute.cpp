#include "platform/extended_attribute.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace zavik {

namespace {

#if defined(SYS_getxattrat)
constexpr long getxattratNumber = SYS_getxattrat;
#elif defined(__x86_64__) || defined(__aarch64__) || defined(__riscv) || defined(__i386__) || defined(__arm__)
constexpr long getxattratNumber = 464; // Linux 6.13 on; older headers do not name it yet
#else
constexpr long getxattratNumber = -1; // unknown here: always ask by path
#endif

struct GetxattratArguments {
    std::uint64_t value;
    std::uint32_t size;
    std::uint32_t flags;
};

std::atomic<bool> getxattratMissing{false};

// Most items have no value or a short one: one call into a small buffer answers those, and only a
// longer value costs a second call for its size.
template <typename Get> std::expected<QByteArray, int> wholeValue(Get get)
{
    char small[256];
    const ssize_t first = get(small, sizeof small);
    if (first >= 0) return QByteArray(small, first);
    if (errno != ERANGE) return std::unexpected(errno);
    for (int attempt = 0; attempt < 4; ++attempt) { // a value that grows in between is asked again
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::unexpected(errno);
        QByteArray value(size, Qt::Uninitialized);
        const ssize_t got = get(value.data(), size_t(value.size()));
        if (got >= 0) return value.left(got);
        if (errno != ERANGE) return std::unexpected(errno);
    }
    return std::unexpected(ERANGE);
}

} // namespace

std::expected<QByteArray, int> extendedAttribute(const QByteArray &path, const char *attribute)
{
    return wholeValue([&](void *buffer, size_t size) { return ::getxattr(path.constData(), attribute, buffer, size); });
}

std::expected<QByteArray, int> extendedAttributeAt(int directory, const QByteArray &directoryPath,
                                                   const QByteArray &name, const char *attribute)
{
    if (getxattratNumber > 0 && !getxattratMissing.load(std::memory_order_relaxed)) {
        const auto result = wholeValue([&](void *buffer, size_t size) {
            GetxattratArguments arguments{std::uint64_t(reinterpret_cast<std::uintptr_t>(buffer)), std::uint32_t(size),
                                          0};
            return ssize_t(::syscall(getxattratNumber, directory, name.constData(), AT_SYMLINK_NOFOLLOW, attribute,
                                     &arguments, sizeof arguments));
        });
        if (result || result.error() == ENODATA || result.error() == ENOTSUP) return result;
        // An older kernel answers ENOSYS; a sandbox's system-call filter may answer EPERM instead. Either
        // way the answer says nothing about the file, so the path is asked, now and from then on.
        if (result.error() == ENOSYS || result.error() == EPERM)
            getxattratMissing.store(true, std::memory_order_relaxed);
    }
    const QByteArray path = directoryPath.endsWith('/') ? directoryPath + name : directoryPath + '/' + name;
    return wholeValue(
        [&](void *buffer, size_t size) { return ::lgetxattr(path.constData(), attribute, buffer, size); });
}

} // namespace zavik
