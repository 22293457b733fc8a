#pragma once

#include <chrono>
#include <functional>
#include <memory>

// A single-shot timer for the store's debounced work. Starting it again replaces the pending action and
// restarts the wait; a stopped timer never runs its action. The action runs on the thread that made the
// timer. Tests hand the store their own kind, which fires only when the test moves its clock on.
class StoreTimer {
public:
    virtual ~StoreTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> action) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

    // The real one, on the event loop of the calling thread.
    static std::unique_ptr<StoreTimer> make();
    // One that counts through suspend, for waits of minutes and hours.
    static std::unique_ptr<StoreTimer> makeBootClock();
};

using StoreTimerFactory = std::function<std::unique_ptr<StoreTimer>()>;
