#pragma once

#include <unistd.h>

#include <utility>

namespace zavik {

// A file descriptor closed when it goes out of scope; a negative one holds nothing. Closing a descriptor
// that was only read or listed cannot lose data, so the result of close is not looked at.
struct OwnedDescriptor {
    int fd = -1;

    OwnedDescriptor() = default;
    explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
    OwnedDescriptor(const OwnedDescriptor &) = delete;
    OwnedDescriptor &operator=(const OwnedDescriptor &) = delete;
    OwnedDescriptor(OwnedDescriptor &&other) noexcept : fd(std::exchange(other.fd, -1)) {}
    ~OwnedDescriptor()
    {
        if (fd >= 0) ::close(fd);
    }
};

} // namespace zavik
