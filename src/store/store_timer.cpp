#include "store/store_timer.h"

#include "platform/boot_clock_timer.h"

#include <QTimer>

namespace {

// A store timer over a single-shot Qt-style timer (start, stop, isActive, timeout).
template <typename Timer> class SignalledStoreTimer final : public StoreTimer {
public:
    SignalledStoreTimer()
    {
        if constexpr (std::is_same_v<Timer, QTimer>) m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &Timer::timeout, [this] {
            // Taken out first, so an action that starts the timer again keeps its new one.
            const std::function<void()> action = std::move(m_action);
            m_action = nullptr;
            if (action) action();
        });
    }

    void start(std::chrono::milliseconds delay, std::function<void()> action) override
    {
        m_action = std::move(action);
        m_timer.start(delay);
    }

    void stop() override
    {
        m_timer.stop();
        m_action = nullptr;
    }

    bool isActive() const override { return m_timer.isActive(); }

private:
    Timer m_timer;
    std::function<void()> m_action;
};

} // namespace

std::unique_ptr<StoreTimer> StoreTimer::make()
{
    return std::make_unique<SignalledStoreTimer<QTimer>>();
}

std::unique_ptr<StoreTimer> StoreTimer::makeBootClock()
{
    return std::make_unique<SignalledStoreTimer<zavik::BootClockTimer>>();
}
