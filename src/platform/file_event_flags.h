#pragma once

// The flag word of one reported path: what happened to it since the last report, OR-ed over the
// report's latency. The values are the ones the monitors' classification is written against.

#include <QtGlobal>

namespace zavik::FileEventFlag {

constexpr quint32 mustScanSubDirs = 0x1;
constexpr quint32 userDropped = 0x2;
constexpr quint32 kernelDropped = 0x4;
constexpr quint32 eventIdsWrapped = 0x8;
constexpr quint32 rootChanged = 0x20;
constexpr quint32 itemCreated = 0x100;
constexpr quint32 itemRemoved = 0x200;
constexpr quint32 itemInodeMetaMod = 0x400;
constexpr quint32 itemRenamed = 0x800;
constexpr quint32 itemModified = 0x1000;
constexpr quint32 itemFinderInfoMod = 0x2000;
constexpr quint32 itemXattrMod = 0x8000;
constexpr quint32 itemIsFile = 0x10000;
constexpr quint32 itemIsDir = 0x20000;
constexpr quint32 ownEvent = 0x80000;

// The flag word of one inotify event mask (IN_CREATE → itemCreated, either move → itemRenamed, …).
quint32 fromInotifyMask(quint32 mask);

} // namespace zavik::FileEventFlag
