#pragma once

#include <QThread>
#include <QThreadPool>

// The store's own pool for plan building and scans: low priority, so that it never competes with the
// views. Destroying it waits for the work still running.
class StoreWorkerPool : public QThreadPool {
public:
    StoreWorkerPool() { setThreadPriority(QThread::LowPriority); }
};
