/*
 * Runs shortcut actions against a store built by the fixture and checks the reply text, the
 * external commands recorded and the page the store ends on. The table pairs a starting state with
 * an action and a language; perform loads that state through the setters, empties the recorded
 * calls and only then runs the action, so what it reads back comes from the action. Two more cases
 * start with the target section already selected and use a signal spy to show that it isn't
 * announced again. The last one pins the command names and their order.
 */
#include "app/zavik_shortcut_actions.h"
#include "store/store_external_command_placeholders.h"
#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ZavikShortcutActions;

namespace {

// Leaves the rest of the log at its defaults, since the undo and redo rows turn on these two flags
// alone.
OperationLog log(bool canUndo, bool canRedo)
{
    OperationLog result;
    result.canUndo = canUndo;
    result.canRedo = canRedo;
    return result;
}

// The store as the actions find it before they run.
struct Before {
    // Rows whose action doesn't navigate start here and expect rules back, which shows that the
    // section was left alone.
    AppSection section = AppSection::rules;
    StatusDashboardTab tab = StatusDashboardTab::history;
    OperationHistoryFilter filter = OperationHistoryFilter::all;
    bool automationRunning = true;
    QList<OperationLog> logs;
};

} // namespace

// Needed for use as table columns. The macro specialises a Qt template, so it has to stand outside
// any namespace.
Q_DECLARE_METATYPE(ZavikShortcutActions::Action)
Q_DECLARE_METATYPE(Before)

class TestZavikShortcutActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void perform_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<Before>("before");
        QTest::addColumn<ZavikLanguage>("language");
        // The literals below arrive as const char * and Qt Test decodes them as UTF-8, which the
        // Chinese replies depend on.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<AppSection>("section");

        const QStringList none;
        // Starts away from the rules, so that ending on them proves the action switched the
        // section.
        Before organizing{.section = AppSection::organize};
        QTest::newRow("scan selects the rules first") << Action::scanFolders << organizing << ZavikLanguage::english
                                                      << "Zavik started scanning enabled folders."
                                                      << none << AppSection::rules;
        QTest::newRow("review, no entry in English") << Action::openReview << Before{} << ZavikLanguage::english
                                                     << "Opened Zavik organization review." << none
                                                     << AppSection::organize;
        QTest::newRow("rules in Chinese") << Action::openRules << organizing << ZavikLanguage::simplifiedChinese
                                          << "已打开 Zavik 整理规则。" << none << AppSection::rules;
        QTest::newRow("history") << Action::openHistory << Before{.tab = StatusDashboardTab::overview}
                                 << ZavikLanguage::english << "Opened Zavik organization history." << none
                                 << AppSection::history;
        // The start command goes out even when automation already runs; only the reply differs
        // from the stopped case.
        QTest::newRow("start while running") << Action::startBackground << Before{} << ZavikLanguage::english
                                             << "Zavik background run is already started."
                                             << QStringList{"startBackgroundAutomation()"} << AppSection::rules;
        QTest::newRow("start while stopped") << Action::startBackground << Before{.automationRunning = false}
                                             << ZavikLanguage::simplifiedChinese << "Zavik 后台运行已启动。"
                                             << QStringList{"startBackgroundAutomation()"} << AppSection::rules;
        // Stopping follows the same pattern: the command is sent either way and the reply reflects
        // the state before it.
        QTest::newRow("stop while stopped") << Action::stopBackground << Before{.automationRunning = false}
                                            << ZavikLanguage::simplifiedChinese << "Zavik 后台运行已经处于停止状态。"
                                            << QStringList{"stopBackgroundAutomation()"} << AppSection::rules;
        QTest::newRow("stop while running") << Action::stopBackground << Before{} << ZavikLanguage::english
                                            << "Zavik background run stopped."
                                            << QStringList{"stopBackgroundAutomation()"} << AppSection::rules;
        // With no logs at all there is nothing to undo, so the expected call list is empty.
        QTest::newRow("undo with empty history") << Action::undoLatest << Before{} << ZavikLanguage::simplifiedChinese
                                                 << "Zavik 当前没有可撤销的整理。" << none << AppSection::rules;
        QTest::newRow("redo with empty history") << Action::redoLatest << Before{} << ZavikLanguage::english
                                                 << "Zavik has no organization to redo." << none << AppSection::rules;
        // The first log can only be redone and the second only undone, so undo has to look past
        // the first entry to find its log. The third offers neither.
        Before oneUndoable{.logs = {log(false, true), log(true, false), log(false, false)}};
        QTest::newRow("undo with one undoable log") << Action::undoLatest << oneUndoable << ZavikLanguage::english
                                                    << "Zavik started undoing the latest organization."
                                                    << QStringList{"undoLast()"} << AppSection::rules;
        QTest::newRow("redo with one redoable log") << Action::redoLatest << oneUndoable
                                                    << ZavikLanguage::simplifiedChinese << "Zavik 已开始重做最近整理。"
                                                    << QStringList{"redoLast()"} << AppSection::rules;
    }

    void perform()
    {
        QFETCH(Action, action);
        QFETCH(Before, before);
        QFETCH(ZavikLanguage, language);
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.setSelectedSection(before.section);
        store.setStatusDashboardTab(before.tab);
        store.setIsBackgroundAutomationRunning(before.automationRunning);
        store.setLogs(before.logs);
        store.setAppLanguage(language);
        // The result is dropped on purpose: calls left by the setters or an earlier row would
        // otherwise land in the list compared below.
        takeExternalCommandPlaceholderCalls();

        // The qualification is required, because this slot has the same name and hides the
        // function under test.
        QTEST(ZavikShortcutActions::perform(store, action), "reply");
        QTEST(takeExternalCommandPlaceholderCalls(), "calls");
        // Holds for every row: scanning starts with scanFolders and with no other action, and it
        // shows here rather than in the recorded calls.
        QCOMPARE(store.isScanning(), action == Action::scanFolders);
        QTEST(store.selectedSection(), "section");
    }

    void openingTheSelectedPageNotifiesNothing()
    {
        StoreFixture f;
        f.store->setSelectedSection(AppSection::rules);
        // Created after the section is set, so the setup's own change isn't counted.
        QSignalSpy section(f.store.get(), &ZavikStore::selectedSectionChanged);
        f.store->setAppLanguage(ZavikLanguage::english);
        QCOMPARE(ZavikShortcutActions::perform(*f.store, Action::openRules), QStringLiteral("Opened Zavik organization rules."));
        QCOMPARE(section.count(), 0);
    }

    // The history section is already selected, so the action has to reach the logs by changing the
    // tab and the filter, without a section signal.
    void backgroundLogsFromTheOverview()
    {
        StoreFixture f;
        f.store->setSelectedSection(AppSection::history);
        f.store->setStatusDashboardTab(StatusDashboardTab::overview);
        f.store->setHistoryFilter(OperationHistoryFilter::all);
        QSignalSpy section(f.store.get(), &ZavikStore::selectedSectionChanged);
        ZavikShortcutActions::perform(*f.store, Action::openBackgroundLogs);
        QCOMPARE(f.store->selectedSection(), AppSection::history);
        QCOMPARE(f.store->statusDashboardTab(), StatusDashboardTab::history);
        QCOMPARE(f.store->historyFilter(), OperationHistoryFilter::background);
        QCOMPARE(section.count(), 0);
    }

    void namesRoundTrip()
    {
        QStringList names;
        for (Action action : allActions()) {
            names.append(name(action));
            QCOMPARE(named(name(action)), std::optional(action));
        }
        // The comparison is sensitive to order and spelling, so adding, renaming or moving an
        // action means updating this list too.
        QCOMPARE(names, (QStringList{"scan-folders", "open-review", "open-rules", "open-history",
                                     "open-background-logs", "start-background", "stop-background", "undo-latest",
                                     "redo-latest"}));
        // Lookup is case-sensitive: a capitalised form of a valid name finds no action.
        QVERIFY(!named(QStringLiteral("Undo-Latest")));
    }
};

// A QCoreApplication is enough here, so these cases need no display.
QTEST_GUILESS_MAIN(TestZavikShortcutActions)
#include "tst_zavik_shortcut_actions.moc"
