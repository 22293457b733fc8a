#pragma once

#include "bench_report.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>

#include <algorithm>
#include <chrono>

namespace bench {

// Longest and 99th-percentile time of one frame.
struct FrameTimes {
    double longestMilliseconds = 0;
    double percentile99Milliseconds = 0;
};

inline FrameTimes frameTimes(QList<double> times)
{
    FrameTimes result;
    if (times.isEmpty()) return result;
    std::sort(times.begin(), times.end());
    result.longestMilliseconds = times.last();
    result.percentile99Milliseconds = times.at(std::min<qsizetype>(times.size() - 1, qsizetype(times.size() * 0.99)));
    return result;
}

// Scrolls `list` down `step` pixels a frame, `frames` times or until its end, as a 60 Hz display shows it.
// A frame is the move (which lays out and creates the rows coming into view) and the drawing, all on the
// GUI thread, timed in that thread's CPU time so that the other work of a busy machine is not counted.
// Between two frames the animation clock moves one frame and the event loop runs for the rest of the
// 16.7 ms, so rows the list makes ahead of the viewport are made there, as between two real frames.
inline FrameTimes scrollFrameTimes(ViewHarness &view, QQuickItem *list, qreal step, int frames)
{
    constexpr double frameSlot = 1000.0 / 60;
    // Rows the list makes ahead are made a slice at a time between frames, as under the app's windows
    // (a QML Window hands the engine its incubation controller; the harness's plain window does not).
    if (!view.engine().incubationController()) view.engine().setIncubationController(view.window().incubationController());
    const qreal bottom = list->property("originY").toReal() + list->property("contentHeight").toReal() - list->height();
    QList<double> times;
    for (int frame = 0; frame < frames; ++frame) {
        const qreal y = list->property("contentY").toReal() + step;
        if (y > bottom) break;
        QElapsedTimer slot;
        slot.start();
        const double start = threadMilliseconds();
        list->setProperty("contentY", y);
        view.window().grabWindow();
        times.append(threadMilliseconds() - start);

        view.advanceAnimations(std::chrono::milliseconds(16));
        const int rest = int(frameSlot - msSince(slot));
        if (rest > 0) runEventsFor(rest, Qt::PreciseTimer);
    }
    return frameTimes(std::move(times));
}

// The whole of `list`, top to bottom, one viewport a frame.
inline FrameTimes scrolledThrough(ViewHarness &view, QQuickItem *list)
{
    const qreal viewport = list->height();
    return scrollFrameTimes(view, list, viewport, int(list->property("contentHeight").toReal() / viewport));
}

} // namespace bench
