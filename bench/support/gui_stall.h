#pragma once

#include "bench_report.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

namespace bench {

// A 1 ms heartbeat on the GUI thread: the longest gap between two beats is its longest stall.
class GuiStallMeter {
public:
    GuiStallMeter()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, msSince(m_beat));
            m_beat.restart();
        });
    }
    void start()
    {
        m_longest = 0;
        m_heartbeat.start(1);
        m_beat.start();
    }
    void stop() { m_heartbeat.stop(); }
    double longest() const { return m_longest; }

private:
    QTimer m_heartbeat;
    QElapsedTimer m_beat;
    double m_longest = 0;
};

} // namespace bench
