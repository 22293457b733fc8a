#pragma once

#include "bench_report.h"
#include "ui/support_view_harness.h"

#include <QElapsedTimer>

#include <algorithm>
#include <functional>

namespace bench {

// The longest of `changes` frames. `prepare(i)` readies the i-th change untimed (editing a list the store
// shares copies it whole, which is the benchmark's work, not the view's); a frame is `apply()`, the view's
// reactions to it, and the drawing right after.
inline double longestChangeFrame(ViewHarness &view, int changes, const std::function<void(int)> &prepare,
                                 const std::function<void()> &apply)
{
    double longest = 0;
    for (int i = 0; i < changes; ++i) {
        prepare(i);
        QElapsedTimer frame;
        frame.start();
        apply();
        (void)view.window().grabWindow();
        longest = std::max(longest, msSince(frame));
    }
    return longest;
}

} // namespace bench
