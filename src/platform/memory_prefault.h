#pragma once

#include <cstddef>

namespace zavik {

// Maps the pages of [begin, begin + bytes) that lie wholly inside it, writable, in one call, before they
// are first written. A list that grows to tens of megabytes otherwise takes a page fault for every
// 4 KiB it fills, and on a virtual machine each fault is a trip to the hypervisor that costs more than
// what is written there. Best effort: where the kernel cannot (before Linux 5.14), the pages are mapped
// as they are touched, as always.
//
// With `threads` above one, a range of many megabytes is also written to, a byte a page, from that many
// threads at once: a hypervisor that maps a guest's page only when the guest first uses it, whatever
// the guest's kernel did before, then makes those trips for several pages at a time. What the range
// holds afterwards is unspecified.
void prefaultForWriting(void *begin, std::size_t bytes, int threads = 1);

} // namespace zavik
