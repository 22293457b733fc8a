#pragma once

#include "platform/owned_descriptor.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace zavik {

// A single-shot timer on the boot clock, which keeps counting while the computer is suspended: a wait of
// an hour ends an hour after it began, however much of it was spent asleep. Falls back to an ordinary
// timer where the kernel offers no such clock.
class BootClockTimer : public QObject {
    Q_OBJECT

public:
    explicit BootClockTimer(QObject *parent = nullptr);
    ~BootClockTimer() override;

    // Starting again replaces the pending wait.
    void start(std::chrono::milliseconds delay);
    void stop();
    bool isActive() const { return m_isActive; }

Q_SIGNALS:
    void timeout();

private:
    void expire();

    OwnedDescriptor m_descriptor;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QTimer m_fallback;
    bool m_isActive = false;
};

} // namespace zavik
