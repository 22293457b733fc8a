#include "app/zavik_shortcut_actions.h"
#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ZavikShortcutActions;

namespace {

OperationLog log(bool canUndo, bool canRedo)
{
    OperationLog result;
    result.canUndo = canUndo;
    result.canRedo = canRedo;
    return result;
}

// The store as the actions find it before they run.
struct Before {
    AppSection section = AppSection::rules;
    StatusDashboardTab tab = StatusDashboardTab::history;
    OperationHistoryFilter filter = OperationHistoryFilter::all;
    bool automationRunning = true;
    QList<OperationLog> logs;
};

} // namespace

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
        QTest::addColumn<QString>("reply");
        QTest::addColumn<AppSection>("section");
        QTest::addColumn<bool>("automationAfter");
        QTest::addColumn<int>("announcements"); // of the automation state, for the status item
        QTest::addColumn<bool>("undoRedoStarted"); // the file work of an undo or redo handed off

        Before organizing{.section = AppSection::organize};
        QTest::newRow("scan selects the rules first") << Action::scanFolders << organizing << ZavikLanguage::english
                                                      << "Zavik started scanning enabled folders."
                                                      << AppSection::rules << true << 0 << false;
        QTest::newRow("review, no entry in English") << Action::openReview << Before{} << ZavikLanguage::english
                                                     << "Opened Zavik organization review."
                                                     << AppSection::organize << true << 0 << false;
        QTest::newRow("rules in Chinese") << Action::openRules << organizing << ZavikLanguage::simplifiedChinese
                                          << "已打开 Zavik 整理规则。" << AppSection::rules << true << 0 << false;
        QTest::newRow("history") << Action::openHistory << Before{.tab = StatusDashboardTab::overview}
                                 << ZavikLanguage::english << "Opened Zavik organization history."
                                 << AppSection::history << true << 0 << false;
        QTest::newRow("start while running") << Action::startBackground << Before{} << ZavikLanguage::english
                                             << "Zavik background run is already started."
                                             << AppSection::rules << true << 1 << false;
        QTest::newRow("start while stopped") << Action::startBackground << Before{.automationRunning = false}
                                             << ZavikLanguage::simplifiedChinese << "Zavik 后台运行已启动。"
                                             << AppSection::rules << true << 1 << false;
        QTest::newRow("stop while stopped") << Action::stopBackground << Before{.automationRunning = false}
                                            << ZavikLanguage::simplifiedChinese << "Zavik 后台运行已经处于停止状态。"
                                            << AppSection::rules << false << 0 << false;
        QTest::newRow("stop while running") << Action::stopBackground << Before{} << ZavikLanguage::english
                                            << "Zavik background run stopped."
                                            << AppSection::rules << false << 1 << false;
        QTest::newRow("undo with empty history") << Action::undoLatest << Before{} << ZavikLanguage::simplifiedChinese
                                                 << "Zavik 当前没有可撤销的整理。" << AppSection::rules << true << 0 << false;
        QTest::newRow("redo with empty history") << Action::redoLatest << Before{} << ZavikLanguage::english
                                                 << "Zavik has no organization to redo." << AppSection::rules << true << 0 << false;
        Before oneUndoable{.logs = {log(false, true), log(true, false), log(false, false)}};
        QTest::newRow("undo with one undoable log") << Action::undoLatest << oneUndoable << ZavikLanguage::english
                                                    << "Zavik started undoing the latest organization."
                                                    << AppSection::rules << true << 0 << true;
        QTest::newRow("redo with one redoable log") << Action::redoLatest << oneUndoable
                                                    << ZavikLanguage::simplifiedChinese << "Zavik 已开始重做最近整理。"
                                                    << AppSection::rules << true << 0 << true;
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
        QSignalSpy announced(&store, &ZavikStore::backgroundAutomationStateDidChange);

        QTEST(ZavikShortcutActions::perform(store, action), "reply");
        QTEST(store.isBackgroundAutomationRunning(), "automationAfter");
        QTEST(int(announced.count()), "announcements");
        QCOMPARE(store.isScanning(), action == Action::scanFolders);
        QTEST(store.selectedSection(), "section");
        QTEST(store.isUndoRedoInFlight(), "undoRedoStarted");
    }

    void openingTheSelectedPageNotifiesNothing()
    {
        StoreFixture f;
        f.store->setSelectedSection(AppSection::rules);
        QSignalSpy section(f.store.get(), &ZavikStore::selectedSectionChanged);
        f.store->setAppLanguage(ZavikLanguage::english);
        QCOMPARE(ZavikShortcutActions::perform(*f.store, Action::openRules), QStringLiteral("Opened Zavik organization rules."));
        QCOMPARE(section.count(), 0);
    }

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
        QCOMPARE(names, (QStringList{"scan-folders", "open-review", "open-rules", "open-history",
                                     "open-background-logs", "start-background", "stop-background", "undo-latest",
                                     "redo-latest"}));
        QVERIFY(!named(QStringLiteral("Undo-Latest")));
    }
};

QTEST_GUILESS_MAIN(TestZavikShortcutActions)
#include "tst_zavik_shortcut_actions.moc"
