#include "platform/memory_prefault.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <thread>
#include <vector>

namespace zavik {

namespace {

// Below this a range is touched by the calling thread alone: starting threads would cost more.
constexpr std::uintptr_t sharedTouchMinimum = 8 * 1024 * 1024;

void touchPages(std::uintptr_t first, std::uintptr_t end, std::uintptr_t page)
{
    for (std::uintptr_t at = first; at < end; at += page)
        *reinterpret_cast<volatile char *>(at) = 0;
}

} // namespace

void prefaultForWriting(void *begin, std::size_t bytes, int threads)
{
    static const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    // Only whole pages: the partial ones at either end may be another allocation's, and are touched anyway.
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) & ~(page - 1);
    const std::uintptr_t end = (std::uintptr_t(begin) + bytes) & ~(page - 1);
    if (end <= first) return;
#ifdef MADV_POPULATE_WRITE
    ::madvise(reinterpret_cast<void *>(first), end - first, MADV_POPULATE_WRITE);
#endif
    if (threads <= 1 || end - first < sharedTouchMinimum) return;
    const std::uintptr_t pages = (end - first) / page;
    std::vector<std::thread> touching;
    for (int part = 1; part < threads; ++part)
        touching.emplace_back(touchPages, first + pages * part / threads * page,
                              first + pages * (part + 1) / threads * page, page);
    touchPages(first, first + pages / threads * page, page);
    for (std::thread &thread : touching)
        thread.join();
}

} // namespace zavik
