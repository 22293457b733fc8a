#pragma once

#include "store/zavik_store_dependencies.h"

#include <QCoreApplication>
#include <QList>

#include <chrono>
#include <functional>
#include <utility>

// Timers and background work held back until the test lets them go, on the test's thread.
struct ManualScheduling {
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> timers;
    QList<std::function<void()>> workers;

    void install(ZavikStoreDependencies &dependencies)
    {
        dependencies.runLater = [this](std::chrono::milliseconds delay, std::function<void()> action) {
            timers.append({delay, std::move(action)});
        };
        dependencies.runInBackground = [this](std::function<void()> work) { workers.append(std::move(work)); };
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
        QCoreApplication::sendPostedEvents(); // results come back as queued calls
    }
    void settle()
    {
        fireTimers();
        runWorkers();
    }
    // Until no work is left, including work that results queued.
    void drain()
    {
        while (!workers.isEmpty())
            runWorkers();
    }
};
