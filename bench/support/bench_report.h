#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

inline double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the calling thread: work that overlaps on a busy machine is not charged for the rest.
inline double threadMilliseconds()
{
    timespec spec{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &spec);
    return double(spec.tv_sec) * 1e3 + double(spec.tv_nsec) / 1e6;
}

// Lets the event loop run, idle between events, for `milliseconds`.
inline void runEventsFor(int milliseconds, Qt::TimerType timerType = Qt::CoarseTimer)
{
    QEventLoop idle;
    QTimer::singleShot(milliseconds, timerType, &idle, &QEventLoop::quit);
    idle.exec();
}

// The value at fraction `p` (0 to 1) of `values` in ascending order, the nearest one; 0.5 is the median.
inline double percentile(QList<double> values, double p)
{
    if (values.isEmpty()) return 0;
    std::ranges::sort(values);
    const qsizetype index = std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(index);
}

// One measured figure against its target, in the line form every benchmark prints.
inline void report(const char *name, double figure, const char *unit, const char *bound, bool met)
{
    std::printf("%s: %.2f%s (target %s): %s\n", name, figure, unit, bound, met ? "met" : "missed");
}

// The shortest of three timed runs of `work`, in milliseconds.
template <typename Work> double bestOfThree(Work work)
{
    double best = 0;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer timer;
        timer.start();
        work();
        const double elapsed = msSince(timer);
        if (round == 0 || elapsed < best) best = elapsed;
    }
    return best;
}

} // namespace bench
