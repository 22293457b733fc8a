#include "platform/boot_clock_timer.h"

#include <QSocketNotifier>

#include <sys/timerfd.h>

#include <cerrno>
#include <cstdint>

namespace zavik {

BootClockTimer::BootClockTimer(QObject *parent)
    : QObject(parent), m_descriptor(::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC))
{
    m_fallback.setSingleShot(true);
    m_fallback.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_fallback, &QTimer::timeout, this, &BootClockTimer::expire);
    if (m_descriptor.fd < 0) return;
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor.fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] {
        std::uint64_t expirations = 0;
        // Nothing to read means the wait was replaced or stopped after the notifier woke.
        if (::read(m_descriptor.fd, &expirations, sizeof expirations) != sizeof expirations) return;
        expire();
    });
}

BootClockTimer::~BootClockTimer() = default;

void BootClockTimer::start(std::chrono::milliseconds delay)
{
    m_isActive = true;
    if (m_descriptor.fd < 0) {
        m_fallback.start(delay);
        return;
    }
    // An all-zero value would disarm the timer: the shortest wait is one nanosecond.
    const auto nanoseconds = std::max<std::chrono::nanoseconds::rep>(1, std::chrono::nanoseconds(delay).count());
    itimerspec value{};
    value.it_value.tv_sec = time_t(nanoseconds / 1'000'000'000);
    value.it_value.tv_nsec = long(nanoseconds % 1'000'000'000);
    if (::timerfd_settime(m_descriptor.fd, 0, &value, nullptr) != 0) m_fallback.start(delay);
}

void BootClockTimer::stop()
{
    m_isActive = false;
    m_fallback.stop();
    if (m_descriptor.fd < 0) return;
    const itimerspec disarmed{};
    ::timerfd_settime(m_descriptor.fd, 0, &disarmed, nullptr);
    std::uint64_t expirations = 0;
    // An expiry not yet read would still wake the notifier.
    while (::read(m_descriptor.fd, &expirations, sizeof expirations) > 0) {
    }
}

void BootClockTimer::expire()
{
    if (!m_isActive) return;
    m_isActive = false;
    Q_EMIT timeout();
}

} // namespace zavik
