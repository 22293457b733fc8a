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

// One round of a benchmark whose single rounds are too short to judge alone: its ratio against the bare
// baseline measured in the same round, the GUI thread's longest stall, and whether all its work was done.
struct Round
{
    double ratio = 0;
    double longestStall = 0;
    bool complete = false;
};

// Runs `rounds` rounds and prints the verdict on their median ratio and the longest stall of all of them.
template <typename RunRound>
void reportMedianOfRounds(const char *name, int rounds, double ratioBound, RunRound runRound)
{
    QList<double> ratios;
    double longestStall = 0;
    bool complete = true;
    for (int i = 0; i < rounds; ++i) {
        const Round round = runRound();
        ratios.append(round.ratio);
        longestStall = std::max(longestStall, round.longestStall);
        complete = complete && round.complete;
    }
    const double ratio = percentile(ratios, 0.5);
    std::printf("%d rounds: ratios %.2fx to %.2fx\n", rounds, percentile(ratios, 0), percentile(ratios, 1));
    const bool met = ratio <= ratioBound && longestStall < 16 && complete;
    std::printf("%s: %.2fx (median), longest stall %.1f ms (target <= %gx, < 16 ms): %s\n", name, ratio, longestStall,
                ratioBound, met ? "met" : "missed");
}

} // namespace bench
