#pragma once

#include "store/zavik_store_dependencies.h"

#include <QCoreApplication>
#include <QList>

#include <chrono>
#include <functional>
#include <utility>

// The queued calls waiting on this thread, and those they queue in turn, until none is left: a result
// travels from a finished worker through a watcher's event and then through the store's own queued steps.
inline void deliverPostedEvents()
{
    struct Counter : QObject {
        int delivered = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    for (int pass = 0; pass < 10'000; ++pass) {
        counter.delivered = 0;
        QCoreApplication::sendPostedEvents();
        if (counter.delivered == 0) break;
    }
    QCoreApplication::instance()->removeEventFilter(&counter);
}

// Timers and background work held back until the test lets them go, on the test's thread.
struct ManualScheduling {
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
    QList<std::function<void()>> workers;
    QList<std::function<void()>> userInitiated; // work the user waits for: Dry Runs, conflict checks

    void install(ZavikStoreDependencies &dependencies)
    {
        dependencies.runLater = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            timers.append({delay, std::move(action)});
        };
        dependencies.runInBackground = [this](std::function<void()> work) { workers.append(std::move(work)); };
        dependencies.runUserInitiated = [this](std::function<void()> work) { userInitiated.append(std::move(work)); };
    }
    void fireTimers()
    {
        for (const auto &timer : std::exchange(timers, {}))
            timer.second();
    }
    void runWorkers()
    {
        for (const auto &work : std::exchange(workers, {}))
            work();
        deliverPostedEvents(); // results come back as queued calls
    }
    // The user-initiated work in the order given by `order` (positions in the waiting list), the rest dropped.
    void runUserInitiated(const QList<int> &order = {})
    {
        const QList<std::function<void()>> waiting = std::exchange(userInitiated, {});
        if (order.isEmpty()) {
            for (const auto &work : waiting)
                work();
        } else {
            for (const int position : order) {
                waiting.at(position)();
                deliverPostedEvents();
            }
        }
        deliverPostedEvents();
    }
    // Only the work handed over at `index`, and its result.
    void runWorker(qsizetype index)
    {
        const std::function<void()> work = workers.takeAt(index);
        work();
        deliverPostedEvents();
    }
    void settle()
    {
        fireTimers();
        runWorkers();
    }
    // Everything, including the work that the work let go starts, until nothing is left.
    void drain()
    {
        while (!timers.isEmpty() || !workers.isEmpty())
            settle();
    }
    // Work never let go ends (cancelled) while the store still exists.
    void drop()
    {
        timers.clear();
        workers.clear();
        userInitiated.clear();
    }
    // Until no work is left, including work that results queued.
    void drainWorkers()
    {
        while (!workers.isEmpty())
            runWorkers();
    }
};
