#pragma once

#include "bench_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>

namespace bench {

// Milliseconds the thread that opened `schedstat` ("/proc/thread-self/schedstat") has spent ready to run
// but waiting for a processor (the kernel's scheduler statistics); 0 where the kernel keeps none. The
// file is read again from its start, not opened anew, so that a heartbeat costs little.
inline double runQueueMilliseconds(QFile &schedstat)
{
    if (!schedstat.isOpen() || !schedstat.seek(0)) return 0;
    const QList<QByteArray> fields = schedstat.readAll().split(' ');
    return fields.size() > 1 ? double(fields.at(1).trimmed().toLongLong()) / 1e6 : 0;
}

// A 1 ms heartbeat on the GUI thread: the longest gap between two beats is its longest stall. On a
// machine shared with other work a gap also holds the time other processes had the processor; the
// longest gap without that time is the stall the program itself caused (its own work and waits).
// The processor time the beats themselves take is counted apart, so that a benchmark can leave it out
// of the GUI thread's time.
class GuiStallMeter {
public:
    GuiStallMeter()
    {
        m_heartbeat.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_heartbeat, &QTimer::timeout, [this] {
            const double entered = threadMilliseconds();
            const double gap = msSince(m_beat);
            const double queued = runQueueMilliseconds(m_schedstat);
            m_longest = std::max(m_longest, gap);
            m_longestOwn = std::max(m_longestOwn, gap - (queued - m_queued));
            m_queued = queued;
            m_beat.restart();
            m_beatMilliseconds += threadMilliseconds() - entered;
        });
    }
    void start()
    {
        m_longest = 0;
        m_longestOwn = 0;
        m_beatMilliseconds = 0;
        if (!m_schedstat.isOpen()) {
            m_schedstat.setFileName(QStringLiteral("/proc/thread-self/schedstat"));
            (void)m_schedstat.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        }
        m_heartbeat.start(1);
        m_queued = runQueueMilliseconds(m_schedstat);
        m_beat.start();
    }
    void stop() { m_heartbeat.stop(); }
    double longest() const { return m_longest; }
    double longestOwn() const { return m_longestOwn; }
    // Processor time of the calling thread spent in the beats since `start`.
    double beatMilliseconds() const { return m_beatMilliseconds; }

private:
    QTimer m_heartbeat;
    QFile m_schedstat;
    QElapsedTimer m_beat;
    double m_longest = 0;
    double m_longestOwn = 0;
    double m_queued = 0;
    double m_beatMilliseconds = 0;
};

} // namespace bench
