// The edge sidebar: the processor time its hover poll takes over 10 s at each rate against 10 s without a
// poll, and the longest frame of its open view when one of 10,000 staged plans changes beside 50,000 Trash
// records, against the same changes with the view showing nothing. Build in Release.

#include "app/zavik_sidebar_controller.h"
#include "app/zavik_sidebar_ui_state.h"
#include "bench_report.h"
#include "change_frames.h"
#include "still_sidebar_panel.h"
#include "ui/support_view_harness.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQuickItem>

#include <cstdio>

using bench::report;

namespace {

constexpr int pollMilliseconds = 10'000;
constexpr int planCount = 10'000;
constexpr int trashCount = 50'000;
constexpr int changes = 60;

// Processor time of this thread over 10 s of the event loop, with the poll at `rate` or without one.
double pollMilliseconds10s(ZavikStore &store, std::optional<QPointF> pointer)
{
    std::optional<ZavikSidebarController> controller;
    if (pointer) {
        controller.emplace(ZavikSidebarDependencies{
            &store, &StoreTimer::make, &QDateTime::currentDateTimeUtc,
            [pointer] {
                (void)QCursor::pos(); // the query the program makes on every tick
                return *pointer;
            },
            &benchScreens, [] { return true; },
            [](ZavikSidebarController &) { return std::unique_ptr<SidebarPanel>(new StillSidebarPanel); }});
        controller->syncFromStore();
    }
    const double start = bench::threadMilliseconds();
    bench::runEventsFor(pollMilliseconds, Qt::PreciseTimer);
    return bench::threadMilliseconds() - start;
}

QList<OrganizationPlan> plans()
{
    QList<OrganizationPlan> made;
    made.reserve(planCount);
    for (int i = 0; i < planCount; ++i) {
        OrganizationPlan plan;
        plan.id = QUuid::createUuid();
        made.append(plan);
    }
    return made;
}

QList<TrashRecord> trash()
{
    QList<TrashRecord> made;
    made.reserve(trashCount);
    for (int i = 0; i < trashCount; ++i) {
        TrashRecord record;
        record.byteSize = 4096 + i;
        made.append(record);
    }
    return made;
}

// The longest of `changes` frames, each drawn right after one plan of the queue was replaced.
double longestFrame(const QByteArray &qml)
{
    ZavikSidebarUIState ui;
    ui.setIsOpen(true);
    ui.setVolumeTotalBytes(500'000'000'000);
    ui.setVolumeAvailableBytes(200'000'000'000);
    ViewHarness view;
    QList<OrganizationPlan> queue = plans();
    view.store().setPlans(queue);
    view.store().setTrashRecords(trash());
    view.loadInline(qml, QSize(382, 498), {{QStringLiteral("ui"), QVariant::fromValue(&ui)}});
    return bench::longestChangeFrame(
        view, changes, [&](int i) { queue[i].id = QUuid::createUuid(); }, [&] { view.store().setPlans(queue); });
}

const QByteArray sidebar = R"(
import QtQuick
import Zavik.Ui
ZavikSidebarView {}
)";

const QByteArray nothing = R"(
import QtQuick
Item { required property QtObject ui }
)";

} // namespace

int main(int argc, char **argv)
{
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);

    const double sidebarFrame = longestFrame(sidebar);
    const double emptyFrame = longestFrame(nothing);
    std::printf("longest frame after a plan change (%d plans, %d Trash records): sidebar %.2f ms, empty %.2f ms\n",
                planCount, trashCount, sidebarFrame, emptyFrame);

    ViewHarness host;
    const double idle = pollMilliseconds10s(host.store(), std::nullopt);
    const double fast = pollMilliseconds10s(host.store(), QPointF(1100, 300));
    const double slow = pollMilliseconds10s(host.store(), QPointF(10, 10));
    const double fastShare = (fast - idle) / pollMilliseconds * 100;
    const double slowShare = (slow - idle) / pollMilliseconds * 100;
    std::printf("processor time over 10 s: no poll %.1f ms, fast poll %.1f ms, slow poll %.1f ms\n", idle, fast, slow);
    report("fast poll, share of a core", fastShare, " %", "< 1 %", fastShare < 1);
    report("slow poll, share of a core", slowShare, " %", "< fast", slowShare < fastShare);
    report("longest frame", sidebarFrame, " ms", "<= 16 ms", sidebarFrame <= 16);
    const int met = int(fastShare < 1) + int(slowShare < fastShare) + int(sidebarFrame <= 16);
    std::printf("sidebar: %d of 3 targets (target 3 of 3): %s\n", met, met == 3 ? "met" : "missed");
    return 0;
}
