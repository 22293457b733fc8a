// The history page with 10,000 logs and the review page with 10,000 plans, scrolled one viewport per step
// from top to bottom, against a plain ListView of 10,000 one-line texts drawn the same way in the same run.
// Also the search of a three-token query over 10,000 logs, and select-all plus remove of 20,000 plans.
// Build in Release.

#include "bench_report.h"
#include "list_scrolling.h"
#include "ui/history/history_search.h"
#include "ui/history/review_queue_presentation.h"
#include "ui/support_view_harness.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QSignalSpy>

#include <cstdio>

using bench::FrameTimes;
using bench::msSince;
using bench::report;
using bench::scrolledThrough;

namespace {

// The QML text in baseline() spells out 10000 itself, so a change here has to be repeated there or
// the lists compared stop being equally long.
constexpr int listSize = 10'000;
constexpr int removedPlans = 20'000;
const QSize pageSize(1080, 600);

// logAt() and planAt() index this list with i % 4, so it must keep at least four entries.
const QStringList folders = {QStringLiteral("Documents/Invoices"), QStringLiteral("Pictures/Holidays"),
                             QStringLiteral("Archive/2025"), QStringLiteral("Documents/Reports/Quarterly")};

// Apart from the random id, everything follows from the index, so each run measures the same data.
// Index 34, for example, gives report-34.pdf in Archive/2025 (34 % 4 = 2) under Rule 4, failed (34
// % 17 = 0) and not undoable (34 % 3 = 1).
OperationLog logAt(int i)
{
    OperationLog log;
    log.id = QUuid::createUuid();
    // Each log is a minute older than the one before, so the list runs newest first; index 9,999
    // lies 599,940 seconds back, just under seven days.
    log.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(-60 * i);
    const QString name = QStringLiteral("report-%1.pdf").arg(i);
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + name);
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/%1/%2").arg(folders[i % 4], name));
    log.summary = QStringLiteral("移动 ") + name;
    log.outcome = i % 17 == 0 ? OperationLogOutcome::failed : OperationLogOutcome::completed;
    log.canUndo = i % 3 == 0;
    log.ruleName = QStringLiteral("Rule %1").arg(i % 30);
    return log;
}

OrganizationPlan planAt(int i)
{
    OrganizationPlan plan;
    plan.id = QUuid::createUuid();
    const QString name = QStringLiteral("photo-%1.jpg").arg(i);
    plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + name);
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/%1/%2").arg(folders[i % 4], name));
    // The rule must be assigned before its name can be set through the arrow below.
    plan.rule = OrganizationRule();
    plan.rule->name = QStringLiteral("Rule %1").arg(i % 30);
    // Indices 0, 11, 22 and so on are blocked: 910 of 10,000 plans, 1,819 of 20,000.
    if (i % 11 == 0) plan.executionBlockReason = QStringLiteral("已跳过 · 位于项目内");
    return plan;
}

// Calls make with 0 to count - 1 in order, so an item's position equals the index it was made
// from; a count of 0 gives an empty list.
template <typename T> QList<T> made(int count, T (*make)(int))
{
    QList<T> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(make(i));
    return list;
}

FrameTimes baseline()
{
    ViewHarness view;
    QQuickItem *list = view.loadInline(R"(
        import QtQuick
        ListView {
            model: 10000
            delegate: Text { width: ListView.view.width; height: 44; text: "Row " + index }
        })",
                                       pageSize);
    return scrolledThrough(view, list);
}

FrameTimes history()
{
    ViewHarness view;
    // The store is filled before the page loads, so building the logs stays outside the scrolling.
    view.store().setLogs(made(listSize, &logAt));
    QQuickItem *root = view.loadModuleFile(QStringLiteral("HistoryView.qml"), pageSize);
    // The list is looked up by its QML objectName, so a rename there has to be followed here.
    return scrolledThrough(view, root->findChild<QQuickItem *>(QStringLiteral("logList")));
}

FrameTimes reviewQueue()
{
    ViewHarness view;
    view.store().setPlans(made(listSize, &planAt));
    QQuickItem *root = view.loadModuleFile(QStringLiteral("OrganizeView.qml"), pageSize);
    return scrolledThrough(view, root->findChild<QQuickItem *>(QStringLiteral("planList")));
}

struct SearchTimes {
    // Both times start far above any real measurement, so the first round's std::min always
    // replaces them.
    double first = 1e300; // right after the logs changed: every log's text is joined first
    double typed = 1e300; // the next query, as the user types on
};

// Best of five rounds, each on a fresh search so that no joined text is reused from the round before.
SearchTimes searchMilliseconds()
{
    // Built once, outside the timer, and shared by all rounds.
    const QList<OperationLog> logs = made(listSize, &logAt);
    SearchTimes times;
    qsizetype found = 0;
    for (int round = 0; round < 5; ++round) {
        HistorySearch search;
        QElapsedTimer timer;
        timer.start();
        // The result is dropped: this call is here for its time and to leave the joined texts in
        // place for the next query.
        search.filtered(logs, QStringLiteral("report invoices"), ZavikLanguage::english);
        times.first = std::min(times.first, msSince(timer));
        timer.restart();
        // Has to run on the same search object and the same logs as the call above, otherwise it
        // would time a first query again.
        found = search.filtered(logs, QStringLiteral("report invoices rule"), ZavikLanguage::english).size();
        times.typed = std::min(times.typed, msSince(timer));
    }
    std::printf("search found %lld of %d logs\n", static_cast<long long>(found), listSize);
    return times;
}

struct Removal {
    double milliseconds = 0;
    int modelChanges = 0;
    int remaining = 0;
};

Removal selectAllAndRemove()
{
    ViewHarness view;
    view.store().setPlans(made(removedPlans, &planAt));
    ReviewQueuePresentation page;
    page.setStore(&view.store());
    QAbstractItemModel *model = page.plansModel();
    // The spies are attached after the store is set, so filling the model is not counted as a
    // change.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QElapsedTimer timer;
    timer.start();
    page.selectAll();
    page.removeSelected();
    Removal removal;
    removal.milliseconds = msSince(timer);
    // One reset or one removed range counts as 1, while removing 20,000 rows singly would count
    // 20,000. Other model signals, such as dataChanged, are not counted.
    removal.modelChanges = int(resets.size() + removals.size());
    removal.remaining = model->rowCount();
    return removal;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt reads its platform settings from the environment while the application object is
    // constructed, so this has to come first.
    prepareViewTestEnvironment();
    QGuiApplication app(argc, argv);

    const FrameTimes plain = baseline();
    const FrameTimes logs = history();
    const FrameTimes plans = reviewQueue();
    const SearchTimes search = searchMilliseconds();
    const Removal removal = selectAllAndRemove();

    std::printf("frame times (longest / 99th percentile, ms): plain %.2f / %.2f, history %.2f / %.2f, "
                "review %.2f / %.2f\n",
                plain.longestMilliseconds, plain.percentile99Milliseconds, logs.longestMilliseconds,
                logs.percentile99Milliseconds, plans.longestMilliseconds, plans.percentile99Milliseconds);
    std::printf("three-token search over %d logs: first after a change %.2f ms, typed on %.2f ms\n", listSize,
                search.first, search.typed);
    std::printf("select-all and remove of %d plans: %.2f ms, %d model changes, %d rows left\n", removedPlans,
                removal.milliseconds, removal.modelChanges, removal.remaining);

    // Dividing by the plain list of the same run largely cancels the machine's speed: 7 ms against
    // 4 ms gives 1.75, within the limit of 2.
    const double historyRatio = logs.percentile99Milliseconds / plain.percentile99Milliseconds;
    const double reviewRatio = plans.percentile99Milliseconds / plain.percentile99Milliseconds;
    const double longest = std::max(logs.longestMilliseconds, plans.longestMilliseconds);
    // All three must hold: a removal in 30 ms that takes two model changes or leaves a row still
    // misses, although the report shows only the time.
    const bool removalMet = removal.milliseconds <= 50 && removal.modelChanges == 1 && removal.remaining == 0;
    report("history p99 / plain p99", historyRatio, "x", "<= 2x", historyRatio <= 2);
    report("review p99 / plain p99", reviewRatio, "x", "<= 2x", reviewRatio <= 2);
    report("longest frame", longest, " ms", "<= 16 ms", longest <= 16);
    const double slowestSearch = std::max(search.first, search.typed);
    report("three-token search over 10,000 logs", slowestSearch, " ms", "<= 10 ms", slowestSearch <= 10);
    report("select-all and remove of 20,000 plans", removal.milliseconds, " ms", "<= 50 ms, one model change",
           removalMet);
    // Each condition adds 1 when true. The limits are repeated from the reports above, so a
    // changed limit has to be changed in both places.
    const int met = int(historyRatio <= 2) + int(reviewRatio <= 2) + int(longest <= 16) + int(slowestSearch <= 10) +
                    int(removalMet);
    std::printf("history_list: %d of 5 targets (target 5 of 5): %s\n", met, met == 5 ? "met" : "missed");
    // The exit code is 0 even when targets are missed; the outcome is only in the printed lines.
    return 0;
}
