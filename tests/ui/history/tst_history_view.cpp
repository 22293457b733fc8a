/*
 * Drives the history page through a view harness and checks what a user would see: its empty,
 * filtered and searched states, the filter control and its keyboard use, and the effect of logs
 * arriving while the page is open. A test builds a ViewHarness, puts logs in its store, loads
 * HistoryView.qml and then reads results back from the presentation object, the QML items or the
 * store. The fixture list from history() is shared, and its order and flags decide the expected
 * counts and enabled buttons. Search runs on a manual clock, so the timer factory has to be handed
 * over before any key is typed.
 */
#include "store/support_manual_time.h"
#include "ui/history/history_presentation.h"
#include "ui/support_item_lookup.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QtTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

const QSize pageSize(1080, 600);
// A failure's message, kept as the operation wrote it: shown as written in every language.
const QString storedFailure = QStringLiteral("Permission denied: /home/mira/Documents/Invoices");

// Ages count back from 09:00 UTC on 1 March 2026, the moment states() starts its manual clock at:
// 5 gives 08:55, and 600 gives 23:00 on 28 February. The source is a file of the same name in
// Downloads, so one path argument yields both ends of the move. The path is also parsed as a URL
// to get its name, so keep '#' and '?' out of it.
OperationLog log(const QString &path, OperationLogOutcome outcome, bool canUndo, bool canRedo, int minutesAgo)
{
    OperationLog made;
    made.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC).addSecs(-60 * minutesAgo);
    made.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/mira/Downloads/") + QUrl(path).fileName());
    made.destinationURL = QUrl::fromLocalFile(path);
    made.summary = QStringLiteral("移动 ") + QUrl(path).fileName();
    made.outcome = outcome;
    made.canUndo = canUndo;
    made.canRedo = canRedo;
    return made;
}

// Every status, a script run in the background with a snapshot and a rule, and a failed move.
QList<OperationLog> history()
{
    using O = OperationLogOutcome;
    // This entry must stay first, as states() drops it with removeFirst() to leave no background
    // run. It is also the only one with canUndo set, so the undo button's expected state depends
    // on it.
    OperationLog script = log(QStringLiteral("/home/mira/Documents/Reports/weekly.txt"), O::completed, true, false, 1);
    script.executionOrigin = OperationExecutionOrigin::background;
    script.snapshotID = QUuid(QStringLiteral("{4f2a9c1e-0000-4000-8000-000000000001}"));
    // The markup is part of the name, so a view that read it as rich text would show it
    // differently.
    script.ruleName = QStringLiteral("Weekly <i>reports</i>");
    script.automationMetadata = AutomationExecutionMetadata{QStringLiteral("tidy.sh"), 0, false, 1.5,
                                                            QStringLiteral("moved 3 files"), {}};
    OperationLog failed = log(QStringLiteral("/home/mira/Documents/Invoices/invoice-2026-03.pdf"), O::failed, false, false, 5);
    failed.errorMessage = storedFailure;
    // Undone, and a later run took its redo away.
    OperationLog undone =
        log(QStringLiteral("/home/mira/Documents/Scans/scan-0412.pdf"), O::completed, false, false, 20);
    undone.undoneAt = undone.createdAt.addSecs(60);
    return {script,
            failed,
            undone,
            log(QStringLiteral("/home/mira/Pictures/holiday.jpg"), O::completed, false, true, 30),
            log(QStringLiteral("/home/mira/Archive/old-notes.md"), O::completed, false, false, 90),
            log(QStringLiteral("/home/mira/code/tracker/Cargo.lock"), O::skipped, false, false, 120),
            log(QStringLiteral("/home/mira/Videos/talk.mkv"), O::interrupted, false, false, 600)};
}

// Paths are data of any length and may be cut short on the page, so truncation reports that start
// with /home/ are dropped. Truncated labels and crowded layouts still count as faults.
QStringList faultsBesidesData(ViewHarness &view)
{
    QStringList faults = view.userFacingFaults() + view.crowdedLayouts();
    faults.removeIf([](const QString &fault) { return fault.startsWith(u"truncated: /home/"); });
    return faults;
}

// Keys go to whichever item has focus in the window, so focus the field first. The text is walked
// byte by byte, so it must be plain ASCII.
void type(QQuickWindow &window, const char *text)
{
    for (const char *key = text; *key; ++key)
        QTest::keyClick(&window, *key);
}

// Gives null when the item is not found or its property holds another type, so callers verify the
// result. The root itself must not be null.
HistoryPresentation *presentationOf(QQuickItem *root)
{
    auto *history = root->findChild<QQuickItem *>(QStringLiteral("statusHistory"));
    return history ? history->property("presentation").value<HistoryPresentation *>() : nullptr;
}

} // namespace

class TestHistoryView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so the warning check is in
    // force for every one of them.
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        // The extra languages are added to a local copy of the reviewed looks, and each look is
        // then crossed with the four states.
        QList<ViewLook> looks = reviewedLooks();
        looks.append({false, ZavikLanguage::simplifiedChinese, false});
        for (const ZavikLanguage language : {ZavikLanguage::french, ZavikLanguage::italian, ZavikLanguage::spanish})
            looks.append({false, language, false});
        for (const ViewLook &look : looks)
            for (const char *state : {"empty", "no-match", "filled", "searching"})
                QTest::newRow(qPrintable(QStringLiteral("%1-%2").arg(QLatin1String(state), look.suffix())))
                    << look << QString::fromLatin1(state);
    }

    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ViewHarness view(look);
        view.allowTexts({storedFailure});
        ManualTime time(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC));
        if (state != u"empty") view.store().setLogs(history());
        // The filter is chosen while a background log still exists, and that log is then taken
        // away. Six logs remain and none passes the filter, which is what separates noMatch from
        // emptyHistory.
        if (state == u"no-match") view.store().setHistoryFilter(OperationHistoryFilter::background);
        if (state == u"no-match") {
            QList<OperationLog> manualOnly = history();
            manualOnly.removeFirst();
            view.store().setLogs(manualOnly);
        }
        QQuickItem *root = view.loadModuleFile(QStringLiteral("HistoryView.qml"), pageSize);
        QVERIFY(root);
        HistoryPresentation *page = presentationOf(root);
        QVERIFY(page);
        // From here the page's search delay moves only with time.advance(), so the test decides
        // when a query has rested.
        page->setTimerFactory(time.timers());
        if (state == u"searching") {
            auto *input = root->findChild<QQuickItem *>(QStringLiteral("searchInput"));
            input->forceActiveFocus();
            type(view.window(), "home mira");
            // "home mira" now rests and matches all seven logs, as every path lies under
            // /home/mira. The " inv" typed next has had no time to rest.
            time.advance(200);
            type(view.window(), " inv");
            // Still the list of the rested query until the field rests again.
            QCOMPARE(page->displayedLogs().size(), 7);
        }
        const auto content = state == u"empty"      ? HistoryPresentation::Content::emptyHistory
                             : state == u"no-match" ? HistoryPresentation::Content::noMatch
                                                    : HistoryPresentation::Content::list;
        QCOMPARE(page->content(), content);
        // Without the script log no entry can be undone, so the button is off in no-match as well
        // as in empty.
        QCOMPARE(root->findChild<QQuickItem *>(QStringLiteral("undo"))->isEnabled(), state == u"filled" || state == u"searching");
        // The shot before the Tab walk, so that only the field being typed in shows focus.
        view.screenshot(QStringLiteral("history"), state);
        const QStringList faults = faultsBesidesData(view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        if (state == u"searching") {
            time.advance(200);
            // Only the failed invoice move matches "home mira inv".
            QCOMPARE(page->displayedLogs().size(), 1);
            view.screenshot(QStringLiteral("history"), QStringLiteral("searched"));
        }
        QCOMPARE(view.networkRequests(), 0);
    }

    void chosenFilterTitleKeepsClearOfThePill_data()
    {
        QTest::addColumn<ViewLook>("look");
        for (const ZavikLanguage language : {ZavikLanguage::japanese, ZavikLanguage::german, ZavikLanguage::spanish}) {
            const ViewLook look{false, language, false};
            QTest::newRow(qPrintable(look.suffix())) << look;
        }
        QTest::newRow("dark-ja") << ViewLook{true, ZavikLanguage::japanese, false};
    }

    // Whichever filter is chosen, its title stands in the middle of the pill with room each side, clear of the
    // pill's rounded ends, also where the title is wider than a segment's least width.
    void chosenFilterTitleKeepsClearOfThePill()
    {
        QFETCH(ViewLook, look);
        ViewHarness view(look);
        view.allowTexts({storedFailure});
        view.store().setLogs(history());
        QQuickItem *root = view.loadModuleFile(QStringLiteral("HistoryView.qml"), pageSize);
        QVERIFY(root);
        HistoryPresentation *page = presentationOf(root);
        QQuickItem *control = find(root, "filterControl");
        QQuickItem *pill = find(control, "chosenPill");
        QVERIFY(page && control && pill);
        const QStringList titles = page->filterTitles();
        for (int index = 0; index < titles.size(); ++index) {
            page->setFilterIndex(index);
            QQuickItem *title = nullptr;
            // The title is looked up afresh on each try, and the wait ends once the pill's centre
            // is within a pixel of it, so nothing is measured while the pill is still sliding.
            QVERIFY(view.settleUntil([&] {
                const QList<QQuickItem *> items = descendants(control, "filterTitle");
                const auto shown = std::ranges::find_if(items, [&](QQuickItem *item) {
                    return item->isVisible() && item->property("text").toString() == titles[index];
                });
                title = shown == items.end() ? nullptr : *shown;
                return title && std::abs(centreOf(title).x() - centreOf(pill).x()) <= 1;
            }));
            const qreal width = title->property("implicitWidth").toReal();
            // The item may be wider than its text, so the text's own edge is worked out, taking it
            // as centred. With an item 80 wide at x 20, text 60 wide and a pill 120 wide at x 0,
            // left is 20 + 10 - 0 = 30 and right is 120 - 30 - 60 = 30. Text wider than its item
            // makes the offset negative and eats into the room.
            const qreal left = title->mapToScene({(title->width() - width) / 2, 0}).x() - pill->mapToScene({}).x();
            const qreal right = pill->width() - left - width;
            // Half the pill's height is the reach of a fully rounded end, less 2 px of slack: a
            // pill 28 high asks for 12 on each side.
            QVERIFY2(left >= pill->height() / 2 - 2 && right >= pill->height() / 2 - 2,
                     qPrintable(QStringLiteral("%1: %2 and %3 beside it").arg(titles[index]).arg(left).arg(right)));
            QVERIFY(std::abs(left - right) <= 1);
        }
        // Here the store is changed rather than the page's index, so the pill has to follow the
        // store. The fixture has one log for each of these filters.
        for (const OperationHistoryFilter filter : {OperationHistoryFilter::undoable, OperationHistoryFilter::redoable}) {
            view.store().setHistoryFilter(filter);
            view.settleAnimations();
            view.screenshot(QStringLiteral("history"), u"chosen-"_s + zavik::rawValue(filter));
        }
        const QStringList faults = faultsBesidesData(view);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Logs that arrive while the page is shown add rows and nothing more. The list's highlight (none is drawn)
    // must not glide after the current row as the rows below move down: at 400 px a second through rows that
    // keep arriving, it had the window draw frame after frame for as long as a burst lasted.
    void arrivingLogsMoveNoHighlight()
    {
        ViewHarness view;
        QList<OperationLog> logs = history();
        view.store().setLogs(logs);
        QQuickItem *root = view.loadModuleFile(QStringLiteral("HistoryView.qml"), pageSize);
        QVERIFY(root);
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("logList"));
        const qreal restingY = highlightYOf(list);
        for (int i = 0; i < 40; ++i) // the rows below move down by far more than a page
            logs.prepend(log(QStringLiteral("/home/mira/Documents/arrived-%1.txt").arg(i),
                             OperationLogOutcome::completed, true, false, 0));
        view.store().setLogs(logs);
        // The new rows must be in the list first, 47 in all, or the highlight would be compared
        // before anything had moved.
        QVERIFY(view.settleUntil([&] { return list->property("count").toInt() == logs.size(); }));
        // At 400 px a second, half a second would carry a gliding highlight about 200 px, far
        // enough for the exact comparison to catch.
        view.advanceAnimations(std::chrono::milliseconds(500));
        QCOMPARE(highlightYOf(list), restingY);
    }

    // The filter control is one tab stop; the arrow keys move the pill and write the store's filter.
    void filterByKeyboard()
    {
        ViewHarness view;
        view.allowTexts({storedFailure});
        view.store().setLogs(history());
        QQuickItem *root = view.loadModuleFile(QStringLiteral("HistoryView.qml"), pageSize);
        QVERIFY(root);
        auto *control = root->findChild<QQuickItem *>(QStringLiteral("filterControl"));
        // Focus starts at the root, so the first Tab shows which item is the page's first stop.
        root->forceActiveFocus();
        QTest::keyClick(&view.window(), Qt::Key_Tab);
        QCOMPARE(view.window().activeFocusItem(), control);
        QTest::keyClick(&view.window(), Qt::Key_Right);
        QTest::keyClick(&view.window(), Qt::Key_Right);
        // Two steps right from the starting filter pass background and reach undoable, so the step
        // left must land on background.
        QCOMPARE(view.store().historyFilter(), OperationHistoryFilter::undoable);
        QTest::keyClick(&view.window(), Qt::Key_Left);
        QCOMPARE(view.store().historyFilter(), OperationHistoryFilter::background);
        view.screenshot(QStringLiteral("history"), QStringLiteral("filter-focused"));
        // One Tab has to leave the whole control. If the segments were stops of their own, focus
        // would land on one of them instead of the search field.
        QTest::keyClick(&view.window(), Qt::Key_Tab);
        QCOMPARE(view.window().activeFocusItem()->objectName(), QStringLiteral("searchInput"));
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here for the test to link.
ZAVIK_VIEW_TEST_MAIN(TestHistoryView)
#include "tst_history_view.moc"
