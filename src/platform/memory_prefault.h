#pragma once

#include <cstddef>

namespace zavik {

// Maps the pages of [begin, begin + bytes) that lie wholly inside it, writable, in one call, before they
// are first written. A list that grows to tens of megabytes otherwise takes a page fault for every
// 4 KiB it fills, and on a virtual machine each fault is a trip to the hypervisor that costs more than
// what is written there. Best effort: where the kernel cannot (before Linux 5.14), the pages are mapped
// as they are touched, as always.
void prefaultForWriting(void *begin, std::size_t bytes);

} // namespace zavik
