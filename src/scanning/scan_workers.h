#pragma once

#include <QThread>

#include <algorithm>

namespace zavik {

// Threads a walk may add for work that mostly waits on the disk: a few hide the waiting without
// crowding the machine.
inline int scanWorkerCount()
{
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
}

} // namespace zavik
