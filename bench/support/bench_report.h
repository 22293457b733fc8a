#pragma once

#include <QElapsedTimer>

#include <cstdio>

namespace bench {

inline double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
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
