// The sidebar's cards over 12,000 logs and 10,000 staged plans, against the same work over an empty store:
// the time `present` takes to fold a background batch into the activity feed while the card is on screen,
// the frame that draws the card afterwards, and the longest frame of the open review and overview cards
// when one plan of the queue changes. Build in Release.

#include "app/zavik_sidebar_controller.h"
#include "bench_report.h"
#include "change_frames.h"
#include "still_sidebar_panel.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_update_service_fixture.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QQuickItem>

#include <cstdio>

using bench::msSince;
using bench::report;

namespace {

constexpr int logCount = 12'000;
constexpr int planCount = 10'000;
constexpr int ruleCount = 40;
constexpr int presents = 200;
constexpr int changes = 60;

OperationLog backgroundLog(int i)
{
    OperationLog log;
    log.executionOrigin = OperationExecutionOrigin::background;
    log.ruleID = QUuid::createUuid();
    log.ruleName = QStringLiteral("Rule %1").arg(i % ruleCount);
    log.canUndo = true;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/bench/Downloads/file-%1.pdf").arg(i));
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/bench/Documents/file-%1.pdf").arg(i));
    return log;
}

// Newest first over the last week, so the overview's chart counts every day. Only every 4,000th log is a
// background rule operation: the walk for the card's rows goes through the whole history.
QList<OperationLog> history()
{
    QList<OperationLog> logs;
    logs.reserve(logCount);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < logCount; ++i) {
        OperationLog log = (i + 1) % 4000 == 0 ? backgroundLog(i) : OperationLog();
        if (!log.ruleID) {
            log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/bench/Downloads/manual-%1.txt").arg(i));
            log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/bench/Sorted/manual-%1.txt").arg(i));
        }
        log.createdAt = now.addSecs(-qint64(i) * 50);
        logs.append(log);
    }
    return logs;
}

OrganizationPlan plan(int i)
{
    OrganizationPlan made;
    made.id = QUuid::createUuid();
    if (i % 7 != 0) {
        OrganizationRule rule;
        rule.name = QStringLiteral("Rule %1").arg(i % ruleCount);
        made.rule = rule;
    }
    return made;
}

QList<OrganizationPlan> queue(int count)
{
    QList<OrganizationPlan> made;
    made.reserve(count);
    for (int i = 0; i < count; ++i)
        made.append(plan(i));
    return made;
}

struct Figures {
    double presentMs = 0;   // mean of one `present`, the view's bindings included
    double presentFrame = 0; // longest frame drawn right after a `present`
    double reviewFrame = 0;  // longest frame of the open review card after one plan changed
    double overviewFrame = 0;
};

double longestPlanChangeFrame(ViewHarness &view, ZavikSidebarUIState &ui, ZavikSidebarDetailCell cell,
                              QList<OrganizationPlan> &plans)
{
    ui.setIsOpen(true);
    ui.setDetailCell(cell);
    view.settleAnimations();
    return bench::longestChangeFrame(
        view, changes,
        [&](int i) { plans[i % plans.size()] = plan(i + 1); }, // another rule, so the groups change
        [&] { view.store().setPlans(plans); });
}

// Over 12,000 logs and 10,000 plans when `full`, else over no logs and one plan.
Figures measure(bool full)
{
    std::optional<ZavikSidebarController> controller; // outlives the view that reads its UI state
    ViewHarness view;
    ZavikStore &store = view.store();
    store.setHasCompletedPermissionOnboarding(true);
    store.setSidebarEnabled(true);
    // The empty store holds only the one plan that changes.
    QList<OrganizationPlan> plans = queue(full ? planCount : 1);
    if (full) store.setLogs(history());
    store.setPlans(plans);
    controller.emplace(ZavikSidebarDependencies{
        &store, &StoreTimer::make, &QDateTime::currentDateTimeUtc, [] { return QPointF(10, 10); },
        &benchScreens, [] { return true; },
        [](ZavikSidebarController &) { return std::unique_ptr<SidebarPanel>(new StillSidebarPanel); }});
    controller->syncFromStore();
    QQuickItem *root = view.loadModuleFile(QStringLiteral("ZavikSidebarView.qml"), QSize(382, 498),
                                           {{QStringLiteral("ui"), QVariant::fromValue(controller->ui())}});
    if (!root) qFatal("the sidebar view did not load");

    Figures figures;
    double presenting = 0;
    for (int i = 0; i < presents; ++i) {
        const QList<OperationLog> batch{backgroundLog(logCount + i)};
        QElapsedTimer timer;
        timer.start();
        controller->present(batch);
        presenting += msSince(timer);
        timer.restart();
        (void)view.window().grabWindow();
        figures.presentFrame = std::max(figures.presentFrame, msSince(timer));
    }
    if (!controller->ui()->activity() || controller->ui()->activity()->count != presents)
        qFatal("present did not fold every batch into the feed");
    figures.presentMs = presenting / presents;
    controller->dismissActivity();

    figures.reviewFrame = longestPlanChangeFrame(view, *controller->ui(), ZavikSidebarDetailCell::review, plans);
    figures.overviewFrame = longestPlanChangeFrame(view, *controller->ui(), ZavikSidebarDetailCell::overview, plans);
    return figures;
}

void print(const char *name, const Figures &figures)
{
    std::printf("%s: present %.3f ms, its frame %.2f ms; plan change frame: review %.2f ms, overview %.2f ms\n",
                name, figures.presentMs, figures.presentFrame, figures.reviewFrame, figures.overviewFrame);
}

} // namespace

int main(int argc, char **argv)
{
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);
    UpdateServiceFixture updates; // the overview's footer reads it
    UpdateServiceSingleton::setInstance(updates.service.get());

    const Figures empty = measure(false);
    const Figures full = measure(true);
    print("empty store", empty);
    print("12,000 logs, 10,000 plans", full);
    std::printf("against the empty store: present %.2fx, plan change frame %.2fx\n", full.presentMs / empty.presentMs,
                std::max(full.reviewFrame, full.overviewFrame) / std::max(empty.reviewFrame, empty.overviewFrame));

    const double longestFrame = std::max({full.presentFrame, full.reviewFrame, full.overviewFrame});
    report("present", full.presentMs, " ms", "< 2 ms", full.presentMs < 2);
    report("longest card frame", longestFrame, " ms", "<= 16 ms", longestFrame <= 16);
    const int met = int(full.presentMs < 2) + int(longestFrame <= 16);
    std::printf("sidebar_cards: %d of 2 targets (target 2 of 2): %s\n", met, met == 2 ? "met" : "missed");
    UpdateServiceSingleton::setInstance(nullptr);
    return 0;
}
