// The Dry Run panel with 20,000 plans (5,000 protected): from the staging result to the panel's first
// frame; releasing a protected plan and switching the filter; scrolling the rows one viewport per step
// against a plain ListView of one-line texts drawn the same way in the same run. And the execution
// overlay with a log of 10,000 items taking 50 session updates, each drawn. Times are the GUI thread's
// own CPU time, so other work on a busy machine is not charged to it.

#include "bench_report.h"
#include "gui_stall.h"
#include "list_scrolling.h"
#include "model/record_coding.h"
#include "ui/dryrun/rule_dry_run_panel_presentation.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/support_item_lookup.h"
#include "ui/support_view_harness.h"

#include <QGuiApplication>
#include <QPromise>
#include <QQuickItem>

#include <cstdio>

using bench::FrameTimes;
using bench::report;
using bench::threadMilliseconds;

namespace {

// The QML model in baseline() and the label of the first report repeat this number as literals, so
// they have to change with it.
constexpr int planCount = 20'000;
constexpr int itemCount = 10'000;
constexpr int sessionUpdates = 50;
const QSize windowSize(800, 600);

OrganizationPlan planAt(int i)
{
    OrganizationPlan plan;
    const QString name = QStringLiteral("invoice-%1.pdf").arg(i);
    plan.file.name = name;
    plan.file.byteSize = 40'000 + i;
    plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + name);
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Documents/Invoices/") + name);
    // Blocks plans 1, 5, 9 and so on: one in four, which makes 5,000 of the 20,000.
    if (i % 4 == 1) plan.executionBlockReason = QStringLiteral("已跳过 · 位于项目内");
    return plan;
}

// The step is the list's own height, so each one replaces the whole viewport with new rows. The
// list must already have been laid out, as its height is read here.
FrameTimes scrolledThrough(ViewHarness &view, QQuickItem *list, int steps)
{
    return bench::scrollFrameTimes(view, list, list->height(), steps);
}

// The plain list the panel is compared with. A row takes 64 px and 7 px of spacing, so the 330 px
// viewport shows between four and six rows at a time. The caller passes the panel's step count, so
// that both percentiles come from equally long runs.
FrameTimes baseline(int steps)
{
    ViewHarness view;
    QQuickItem *list = view.loadInline(R"(
        import QtQuick
        ListView {
            model: 20000
            spacing: 7
            delegate: Text { width: ListView.view.width; height: 64; text: "Row " + index }
        })",
                                       QSize(712, 330));
    return scrolledThrough(view, list, steps);
}

// Times in milliseconds. The toggle and the filter switch each keep the slowest of their
// repetitions, and scrollSteps is handed on to baseline().
struct PanelFigures {
    double firstFrame = 0;
    double toggle = 0;
    double filterSwitch = 0;
    FrameTimes scrolling;
    int scrollSteps = 0;
};

// Drives the real panel through a controller whose staging call is replaced by a promise held
// here. That lets the plans arrive at a chosen moment, after the panel has been drawn without
// them, and the same loaded panel then serves the toggle, filter and scroll measurements in turn.
PanelFigures panel()
{
    PanelFigures figures;
    ViewHarness view;
    view.store().setRules({OrganizationRule()});
    RulesPageController page;
    std::shared_ptr<QPromise<QList<OrganizationPlan>>> staging;
    RulesPageController::DryRunCalls calls;
    // The future is returned started but unfinished, so the page stays waiting for its plans until
    // the promise is fulfilled below. The promise is stored outside the lambda because both sides
    // need it.
    calls.stageFreshPlansForDryRun = [&staging](ZavikStore &, const QUuid &, bool) {
        staging = std::make_shared<QPromise<QList<OrganizationPlan>>>();
        staging->start();
        return staging->future();
    };
    calls.dryRunScanCacheNeedsRefresh = [](ZavikStore &) { return false; };
    // The replaced calls must be in place before previewRule() below, which is what leads to the
    // staging call and so fills the promise.
    page.setDryRunCalls(calls);
    page.setStore(&view.store());
    QQuickItem *root = view.loadInline(R"(
        import QtQuick
        import Zavik.Ui
        Item {
            id: host
            property RulesPageController page
            RuleDryRunPanel { objectName: "panel"; anchors.centerIn: parent; page: host.page }
        })",
                                       windowSize, {{QStringLiteral("page"), QVariant::fromValue<QObject *>(&page)}});
    auto *presentation = find(root, "panel")->property("presentation").value<RuleDryRunPanelPresentation *>();
    page.previewRule(zavik::uuidText(view.store().rules().first().id));
    // Draws the panel while it still waits, so that loading it and its first rendering are not
    // charged to the time measured next.
    view.window().grabWindow();

    QList<OrganizationPlan> plans;
    plans.reserve(planCount);
    for (int i = 0; i < planCount; ++i)
        plans.append(planAt(i));
    // The plans are built before the clock is read. The time then covers handing over the result,
    // delivering the posted notifications, handling the events that follow, and grabWindow(),
    // which returns only after a frame has been rendered.
    double started = threadMilliseconds();
    staging->addResult(plans);
    staging->finish();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    view.window().grabWindow();
    figures.firstFrame = threadMilliseconds() - started;

    // Release the tenth protected plan, and skip it again.
    const QString released = zavik::uuidText(plans[37].id);
    // The second round undoes the first, so the filters below work on the original split of 5,000
    // and 15,000. No frame is grabbed here, so the figure covers the model change and the events
    // handled after it.
    for (int round = 0; round < 2; ++round) {
        started = threadMilliseconds();
        presentation->plans()->toggleSkipped(released);
        QCoreApplication::processEvents();
        figures.toggle = std::max(figures.toggle, threadMilliseconds() - started);
    }
    // Ends on the filter for all plans, so that the scrolling below runs over the full list.
    for (const DryRunPlanFilter filter : {DryRunPlanFilter::skipped, DryRunPlanFilter::executable, DryRunPlanFilter::all}) {
        started = threadMilliseconds();
        presentation->setPlanFilter(int(filter));
        QCoreApplication::processEvents();
        figures.filterSwitch = std::max(figures.filterSwitch, threadMilliseconds() - started);
    }

    QQuickItem *rows = find(root, "planRows");
    // One step per full viewport of content, rounded down and capped at 300. With a viewport of
    // 330 px, content of 3,300 px would give 10 steps, and anything from 99,000 px on gives 300.
    figures.scrollSteps = std::min(300, int(rows->property("contentHeight").toReal() / rows->height()));
    figures.scrolling = scrolledThrough(view, rows, figures.scrollSteps);
    return figures;
}

RuleExecutionItem itemAt(int i)
{
    RuleExecutionItem item;
    item.fileName = QStringLiteral("invoice-%1.pdf").arg(i);
    item.sourcePath = QStringLiteral("/home/mira/Downloads");
    item.destinationName = QStringLiteral("Invoices");
    item.actionName = QStringLiteral("移动到文件夹");
    return item;
}

// The longest update-and-draw of the overlay over 50 session updates, each finishing 20 more items.
double executionLog()
{
    // The session is edited in a local copy and handed to the store whole at every update, as it
    // would be for a run in progress. The overlay is loaded with all 10,000 items already in the
    // log.
    ViewHarness view;
    RuleExecutionSession run;
    run.ruleName = QStringLiteral("Invoices");
    run.actionName = QStringLiteral("移动到文件夹");
    run.stage = RuleExecutionStage::executing;
    for (int i = 0; i < itemCount; ++i)
        run.items.append(itemAt(i));
    view.store().setRuleExecutionSession(run);
    view.loadInline(R"(
        import QtQuick
        import Zavik.Ui
        Item { RuleExecutionOverlay { anchors.centerIn: parent } })",
                    QSize(680, 580));
    double longest = 0;
    // Carries on across updates, so each one finishes the next 20 items. The 50 updates end at
    // index 1,000, well inside the log; more updates or larger steps must keep it below itemCount.
    int next = 0;
    for (int update = 0; update < sessionUpdates; ++update) {
        for (int i = 0; i < 20; ++i, ++next) {
            run.items[next].status = RuleExecutionItemStatus::succeeded({});
            run.successCount += 1;
        }
        // The first update finishes items 0 to 19, marks item 20 as running and reports 20
        // processed. The next update begins by turning item 20 into a success, so one item runs at
        // a time.
        run.items[next].status = RuleExecutionItemStatus::running();
        run.processedCount = next;
        // Read after the local edits, so that only the store's update, the animation step and the
        // drawing are timed.
        const double started = threadMilliseconds();
        view.store().setRuleExecutionSession(run);
        view.advanceAnimations(std::chrono::milliseconds(20)); // one 50-per-second interval
        view.window().grabWindow();
        longest = std::max(longest, threadMilliseconds() - started);
    }
    return longest;
}

} // namespace

int main(int argc, char **argv)
{
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);

    // Runs before the baseline, which needs its number of scroll steps.
    const PanelFigures figures = panel();
    const FrameTimes plain = baseline(figures.scrollSteps);
    const double log = executionLog();

    std::printf("scroll frames over %d steps (longest / 99th percentile, ms): plain %.2f / %.2f, panel %.2f / %.2f\n",
                figures.scrollSteps, plain.longestMilliseconds, plain.percentile99Milliseconds,
                figures.scrolling.longestMilliseconds, figures.scrolling.percentile99Milliseconds);
    // Compares 99th percentiles, so one odd frame doesn't decide the ratio; the longest frame has
    // its own bound of 16 ms. Both must hold: 6 ms against a plain 4 ms gives 1.5 and passes,
    // unless some frame took 16 ms or more.
    const double ratio = figures.scrolling.percentile99Milliseconds / plain.percentile99Milliseconds;
    const bool scrollMet = figures.scrolling.longestMilliseconds < 16 && ratio <= 1.5;
    report("staging result to first frame, 20,000 plans", figures.firstFrame, " ms", "< 100 ms", figures.firstFrame < 100);
    report("protected plan released or skipped again", figures.toggle, " ms", "< 16 ms", figures.toggle < 16);
    report("filter switch", figures.filterSwitch, " ms", "< 16 ms", figures.filterSwitch < 16);
    report("scroll p99 / plain p99", ratio, "x", "<= 1.5x, longest < 16 ms", scrollMet);
    report("execution log of 10,000 items, longest update and frame", log, " ms", "< 16 ms", log < 16);
    // Counts the same five conditions as the reports above, so a bound changed there has to be
    // changed here too.
    const int met = int(figures.firstFrame < 100) + int(figures.toggle < 16) + int(figures.filterSwitch < 16) +
                    int(scrollMet) + int(log < 16);
    std::printf("dry_run_panel: %d of 5 targets (target 5 of 5): %s\n", met, met == 5 ? "met" : "missed");
    return 0;
}
