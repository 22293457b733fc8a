// The quick panel's decisions on a real store and update service: header, rows, pinned rules, the update
// row's states, and what each row does, in which order, with the store and window calls written down.

#include "model/zavik_localizer.h"
#include "store/support_store_fixture.h"
#include "ui/history/history_presentation.h"
#include "ui/support_scoped_desktop_tray.h"
#include "ui/support_update_service_fixture.h"
#include "ui/tray/quick_panel_presentation.h"

#include <QSignalSpy>
#include <QtTest>

// Lets a language be a test data column, as undoReadsAsOnTheHistoryPage_data needs.
Q_DECLARE_METATYPE(ZavikLanguage)

namespace {

// Gives the case's name as spelled in the enum, so renaming a case changes the call texts the
// tests expect, such as "main rules". The enum has to be registered with Qt's meta-object system;
// a value without a key gives an empty text.
template <typename Case> QString caseName(Case value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Case>().valueToKey(int(value)));
}

// Sets only the fields the panel tests vary and leaves the rest of the rule at its defaults.
OrganizationRule rule(const QString &name, bool pinned, bool enabled = true)
{
    OrganizationRule made;
    made.name = name;
    made.isPinnedToMenuBar = pinned;
    made.isEnabled = enabled;
    return made;
}

// The panel over a store and an update service, every close, store call and window call written down in
// order; with `recording` false the store's own operations run.
struct Panel {
    StoreFixture fixture;
    // Bound to the fixture's store, so it must be declared after the fixture.
    ZavikStore &store = *fixture.store;
    UpdateServiceFixture updates;
    // One shared list for closes, store calls and window calls, so a test can check their order
    // across all three. It is declared before the view model, whose callback writes to it.
    QStringList calls;
    std::unique_ptr<StatusQuickPanelViewModel> viewModel;
    // Declared last so that it is destroyed before the view model, update service and store it was
    // given. It is held by pointer so that a test can drop it early, as
    // historyPanelOutlivesThePanel does.
    std::unique_ptr<QuickPanelPresentation> presentation = std::make_unique<QuickPanelPresentation>();

    // The callbacks capture this Panel's address, so it has to stay where it was built and must
    // not be copied or moved.
    explicit Panel(bool recording = true, bool isBackgroundAgent = false)
    {
        viewModel = std::make_unique<StatusQuickPanelViewModel>([this](bool animated) {
            calls << (animated ? QStringLiteral("close fade") : QStringLiteral("close now"));
        });
        // Delays run on the fixture's manual time, so the 80 ms wait before the history panel
        // passes only when a test advances it.
        presentation->setTimerFactory(fixture.time.timers());
        presentation->setStore(&store);
        presentation->setUpdateService(updates.service.get());
        presentation->setViewModel(viewModel.get());
        QuickPanelWindowCalls windows;
        // No section is written down as "main current"; a given one by its case name, as in "main
        // dashboard".
        windows.showMainWindow = [this](std::optional<AppSection> section) {
            calls << QStringLiteral("main %1").arg(section ? caseName(*section) : QStringLiteral("current"));
        };
        windows.showHistoryPanel = [this](OperationHistoryFilter filter) {
            calls << QStringLiteral("history %1").arg(caseName(filter));
        };
        windows.quit = [this] { calls << QStringLiteral("quit"); };
        windows.isBackgroundAgentLaunch = isBackgroundAgent;
        presentation->setWindowCalls(windows);
        // Closes and window calls are written down either way. Only the store calls below are
        // skipped, so an empty list in a test with the real store still shows that the panel
        // stayed open.
        if (!recording) return;
        // These stand in for the store's operations by position: undo, start, stop and switching
        // rules. They only write a line, so the store does not change: after "start" it still
        // reports whatever running state the test gave it.
        presentation->setStoreCalls({
            [this](ZavikStore &) { calls << QStringLiteral("undo"); },
            [this](ZavikStore &) { calls << QStringLiteral("start"); },
            [this](ZavikStore &) { calls << QStringLiteral("stop"); },
            [this](ZavikStore &, const QSet<QUuid> &ids, bool on) {
                calls << QStringLiteral("%1 %2")
                             .arg(on ? QStringLiteral("enable") : QStringLiteral("pause"))
                             .arg(ids.size());
            },
        });
    }
    // An unknown name gives an empty map, whose flags all read false, so a check that a flag is
    // off does not show that the row exists.
    QVariantMap row(const QString &name) const { return presentation->rows().value(name).toMap(); }
    QStringList pinnedNames() const
    {
        QStringList names;
        for (const QVariant &each : presentation->pinnedRules())
            names << each.toMap().value(QStringLiteral("name")).toString();
        return names;
    }
};

} // namespace

// Each test builds its own Panel, so calls, rules and update state do not carry over. A slot with
// a `_data` partner runs once for each of its rows.
class TestQuickPanelPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The header and the automation row follow the store while the panel is open.
    void headerFollowsAutomation()
    {
        Panel p;
        p.store.setAppLanguage(ZavikLanguage::english);
        // Set explicitly so that the first half does not depend on the state the fixture starts
        // in.
        p.store.setIsBackgroundAutomationRunning(false);
        QCOMPARE(p.presentation->header().value(QStringLiteral("systemImage")).toString(),
                 QStringLiteral("pause.fill"));
        QCOMPARE(p.presentation->header().value(QStringLiteral("text")).toString(), QStringLiteral("Stopped"));
        QCOMPARE(p.presentation->header().value(QStringLiteral("iconOpacity")).toDouble(), 0.54);
        QCOMPARE(p.row(QStringLiteral("automation")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Start Zavik"));
        QCOMPARE(p.row(QStringLiteral("automation")).value(QStringLiteral("systemImage")).toString(),
                 QStringLiteral("play.fill"));

        // Made after the stopped state is checked, so it counts only what the switch to running
        // causes. How many signals arrive is left open; one is enough for a redraw.
        QSignalSpy changed(p.presentation.get(), &QuickPanelPresentation::changed);
        p.store.setIsBackgroundAutomationRunning(true);
        QVERIFY(changed.size() >= 1);
        QCOMPARE(p.presentation->header().value(QStringLiteral("systemImage")).toString(),
                 QStringLiteral("dot.radiowaves.left.and.right"));
        QCOMPARE(p.presentation->header().value(QStringLiteral("text")).toString(), QStringLiteral("Running"));
        const QVariantMap automation = p.row(QStringLiteral("automation"));
        QCOMPARE(automation.value(QStringLiteral("title")).toString(), QStringLiteral("Stop Zavik"));
        QCOMPARE(automation.value(QStringLiteral("subtitle")).toString(),
                 QStringLiteral("Pause live watching and auto-organizing"));
        QVERIFY(automation.value(QStringLiteral("isEmphasized")).toBool());
        // The automation row acts in place and so has no disclosure mark, while settings leads to
        // a window and has one.
        QVERIFY(!automation.value(QStringLiteral("showsDisclosureIndicator")).toBool());
        QVERIFY(p.row(QStringLiteral("settings")).value(QStringLiteral("showsDisclosureIndicator")).toBool());

        // A language change must reach the rows of a panel that is already set up. The expected
        // title is looked up in the phrase table under its Chinese key, so rewording the German
        // text does not break the test.
        p.store.setAppLanguage(ZavikLanguage::german);
        QCOMPARE(p.row(QStringLiteral("trash")).value(QStringLiteral("title")).toString(),
                 ZavikLocalizer::phrase(QStringLiteral("倒垃圾"), ZavikLanguage::german));
    }

    // The first five pinned rules in list order, names trimmed, a blank one untitled.
    void pinnedRules_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("rules");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("none") << QList{rule(QStringLiteral("A"), false)} << QStringList{};
        QList<OrganizationRule> five, seven;
        // In `seven` an unpinned rule follows each pinned one, so R5 stands ninth of fourteen. The
        // limit of five has to count pinned rules only: cutting the list to five before filtering
        // would show just R1 to R3.
        for (int i = 1; i <= 7; ++i) {
            if (i <= 5) five << rule(QStringLiteral("R%1").arg(i), true);
            seven << rule(QStringLiteral("R%1").arg(i), true);
            seven << rule(QStringLiteral("unpinned %1").arg(i), false);
        }
        QTest::newRow("five") << five << QStringList{"R1", "R2", "R3", "R4", "R5"};
        QTest::newRow("seven, among others") << seven << QStringList{"R1", "R2", "R3", "R4", "R5"};
        // The name of nothing but whitespace is empty after trimming and falls back to the
        // untitled text; the padded one loses only its outer whitespace.
        QTest::newRow("blank and padded names")
            << QList{rule(QStringLiteral(" \n\t "), true), rule(QStringLiteral("\n  Invoices \t"), true)}
            << QStringList{"Untitled Rule", "Invoices"};
    }
    void pinnedRules()
    {
        QFETCH(QList<OrganizationRule>, rules);
        QFETCH(QStringList, shown);
        Panel p;
        // "Untitled Rule" and "Favorite Rules" are compared in English, so the language is fixed
        // first.
        p.store.setAppLanguage(ZavikLanguage::english);
        p.store.setRules(rules);
        QCOMPARE(p.pinnedNames(), shown);
        QCOMPARE(p.presentation->rulesTitle(), QStringLiteral("Favorite Rules"));
    }

    // A switch changes only its rule, through the store's rule switching, and leaves the panel open.
    void switchWritesOnlyItsRule()
    {
        // The real store operations have to run here, because the test reads the result back from
        // the store's rules.
        Panel p(false);
        p.store.setRules({rule(QStringLiteral("A"), true), rule(QStringLiteral("B"), true)});
        // The id is taken from the row the panel shows, in the text form a view would hand back.
        const QVariantMap first = p.presentation->pinnedRules().at(0).toMap();
        p.presentation->setRuleEnabled(first.value(QStringLiteral("id")).toString(), false);
        QVERIFY(!p.store.rules().at(0).isEnabled);
        QVERIFY(p.store.rules().at(1).isEnabled);
        // The panel's own row must show the new state too, not just the store.
        QVERIFY(!p.presentation->pinnedRules().at(0).toMap().value(QStringLiteral("isEnabled")).toBool());
        QVERIFY(p.calls.isEmpty());
        // A malformed id changes nothing.
        p.presentation->setRuleEnabled(QStringLiteral("not an id"), false);
        QVERIFY(p.store.rules().at(1).isEnabled);
    }

    // The pinned rules change on their own: a rule the panel does not list redraws nothing, and a switch
    // redraws the rules but not the other rows.
    void pinnedRulesTellOnlyOfThemselves()
    {
        Panel p(false);
        p.store.setRules({rule(QStringLiteral("A"), true), rule(QStringLiteral("B"), false)});
        // Both spies start after the rules are set, so filling the panel is not counted.
        QSignalSpy changed(p.presentation.get(), &QuickPanelPresentation::changed);
        QSignalSpy pinned(p.presentation.get(), &QuickPanelPresentation::pinnedRulesChanged);

        QList<OrganizationRule> rules = p.store.rules();
        // B is not pinned, so its new name changes nothing the panel lists.
        rules[1].name = QStringLiteral("C");
        p.store.setRules(rules);
        QCOMPARE(pinned.size(), 0);

        // The copy taken before the rename still has A's id, passed here as text without braces.
        p.presentation->setRuleEnabled(rules[0].id.toString(QUuid::WithoutBraces), false);
        // Exactly one signal for the rules and none for the rest: a view bound to `changed` would
        // otherwise rebuild the other rows on each switch.
        QCOMPARE(pinned.size(), 1);
        QCOMPARE(changed.size(), 0);
        QVERIFY(!p.presentation->pinnedRules().at(0).toMap().value(QStringLiteral("isEnabled")).toBool());
    }

    // Undo is off without an undoable log and acts on nothing; a log that can be undone turns it on.
    void undoFollowsTheLogs()
    {
        Panel p;
        QVERIFY(!p.presentation->hasUndoableTransaction());
        QVERIFY(p.row(QStringLiteral("undo")).value(QStringLiteral("isDisabled")).toBool());
        // Called although the row is disabled: the action checks for itself and neither undoes nor
        // closes anything.
        p.presentation->undoLast();
        QVERIFY(p.calls.isEmpty());

        OperationLog log;
        // A log that exists but cannot be undone must leave undo off, so the presence of a log
        // alone is not enough.
        log.canUndo = false;
        p.store.setLogs({log});
        QVERIFY(!p.presentation->hasUndoableTransaction());
        QSignalSpy changed(p.presentation.get(), &QuickPanelPresentation::changed);
        // A new id makes the second list hold a different log, not the first one altered.
        log.id = QUuid::createUuid();
        log.canUndo = true;
        p.store.setLogs({log});
        QCOMPARE(changed.size(), 1);
        QVERIFY(!p.row(QStringLiteral("undo")).value(QStringLiteral("isDisabled")).toBool());
        p.presentation->undoLast();
        // The undo is asked for before the panel starts to fade.
        QCOMPARE(p.calls, (QStringList{"undo", "close fade"}));
    }

    void undoReadsAsOnTheHistoryPage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        // Goes through the enum itself, so a language added there is tested without a change here.
        // `system` is left out, and each row is named after the language's raw value.
        for (const ZavikLanguage language : zavik::allCases<ZavikLanguage>())
            if (language != ZavikLanguage::system) QTest::newRow(qPrintable(zavik::rawValue(language))) << language;
    }

    // The panel's undo and the History page's undo button do one thing, so they say it in the same words.
    void undoReadsAsOnTheHistoryPage()
    {
        QFETCH(ZavikLanguage, language);
        Panel p;
        p.store.setAppLanguage(language);
        // Both presentations read the same store, so one language setting reaches both and the two
        // titles can be compared directly, whatever the wording.
        HistoryPresentation history;
        history.setStore(&p.store);
        QCOMPARE(p.row(QStringLiteral("undo")).value(QStringLiteral("title")).toString(),
                 history.texts().value(QStringLiteral("undo")).toString());
    }

    void updateAction_data()
    {
        // QtTest checks the type of each value against its column, so the optional ones are
        // spelled out as std::optional even when empty; plain literals are turned into QString for
        // the text columns.
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("downloading");
        QTest::addColumn<std::optional<double>>("progress");
        QTest::addColumn<std::optional<QString>>("version");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("backgroundAgent");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("disabled");
        const std::optional<QString> version = QStringLiteral("1.2");
        const QString restart = QStringLiteral("arrow.triangle.2.circlepath.circle.fill");
        const QString filled = QStringLiteral("arrow.down.circle.fill");
        // A finished download wins over the version on offer, and it stays enabled although
        // checking is not possible at that moment.
        QTest::newRow("ready") << true << false << std::optional<double>() << version << false << false
                               << "Restart to update" << restart << false;
        QTest::newRow("downloading 0.42") << false << true << std::optional<double>(0.42) << version << true << false
                                          << "Download 42%" << filled << true;
        // 0.425 is 42.5 %, and the half rounds up to 43.
        QTest::newRow("downloading 0.425 rounds up") << false << true << std::optional<double>(0.425) << version << true
                                                     << false << "Download 43%" << filled << true;
        // Without a progress value there is no percentage to show, so the title falls back to the
        // offered version. Only the disabled flag tells this row from the "offered" one below.
        QTest::newRow("downloading, progress unknown") << false << true << std::optional<double>() << version << true
                                                       << false << "Update to 1.2" << filled << true;
        QTest::newRow("offered") << false << false << std::optional<double>() << version << true << false
                                 << "Update to 1.2" << filled << false;
        QTest::newRow("none") << false << false << std::optional<double>() << std::optional<QString>() << true << false
                              << "Check for Updates…"
                              << "arrow.down.circle" << false;
        // Being unable to check disables the row only where checking is what it would do; compare
        // "ready", which stays enabled with the same flag.
        QTest::newRow("updater busy") << false << false << std::optional<double>() << std::optional<QString>() << false
                                      << false << "Check for Updates…"
                                      << "arrow.down.circle" << true;
        // Same input as "ready" apart from the agent flag: title and symbol stay, and the row is
        // merely disabled.
        QTest::newRow("background agent") << true << false << std::optional<double>() << version << true << true
                                          << "Restart to update" << restart << true;
    }
    void updateAction()
    {
        QFETCH(bool, ready);
        QFETCH(bool, downloading);
        QFETCH(std::optional<double>, progress);
        QFETCH(std::optional<QString>, version);
        QFETCH(bool, canCheck);
        QFETCH(bool, backgroundAgent);
        QFETCH(QString, title);
        QFETCH(QString, symbol);
        QFETCH(bool, disabled);
        // The decision is a free function of its arguments, so all states are tested without a
        // Panel or an update service. Title, symbol and disabled flag are compared as one value.
        QCOMPARE(quickPanelUpdateAction(ready, downloading, progress, version, canCheck, backgroundAgent,
                                        ZavikLanguage::english),
                 (QuickPanelUpdateAction{title, symbol, disabled}));
    }

    // The row follows the update service: a download disables it, a finished one offers the restart.
    void updateRowFollowsTheService()
    {
        Panel p;
        p.store.setAppLanguage(ZavikLanguage::english);
        QCOMPARE(p.row(QStringLiteral("update")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Check for Updates…"));
        // With no update known, the action starts a check through the updater and then fades the
        // panel.
        p.presentation->runUpdateAction();
        QCOMPARE(p.updates.updater.panelChecks, 1);
        QCOMPARE(p.calls, QStringList{"close fade"});

        p.updates.download();
        QVERIFY(p.row(QStringLiteral("update")).value(QStringLiteral("isDisabled")).toBool());
        // Drops the "close fade" of the earlier check, so the empty list below speaks only for the
        // call made during the download.
        p.calls.clear();
        p.presentation->runUpdateAction();
        QVERIFY(p.calls.isEmpty());
        p.updates.readyToRestart();
        QCOMPARE(p.row(QStringLiteral("update")).value(QStringLiteral("title")).toString(),
                 QStringLiteral("Restart to update"));
        QVERIFY(!p.row(QStringLiteral("update")).value(QStringLiteral("isDisabled")).toBool());

        // A second panel, launched as a background agent, with its own update service whose count
        // of checks starts at 0. The action must neither check nor close.
        Panel agent(true, true);
        agent.presentation->runUpdateAction();
        QCOMPARE(agent.updates.updater.panelChecks, 0);
        QVERIFY(agent.calls.isEmpty());
    }

    // Each row's calls in order: windows come after the panel closed at once; the automation acts, then the
    // panel fades; the history panel follows 80 ms after the close.
    void rowActions_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("running");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("start automation") << "automation" << false << QStringList{"start", "close fade"};
        QTest::newRow("stop automation") << "automation" << true << QStringList{"stop", "close fade"};
        // The panel closes first, then the store is told to present the trash panel, and only then
        // does the main window open on the rules section.
        QTest::newRow("trash clean-up") << "trash" << false << QStringList{"close now", "trash panel", "main rules"};
        QTest::newRow("open Zavik") << "open" << false << QStringList{"close now", "main dashboard"};
        QTest::newRow("settings") << "settings" << false
                                  << QStringList{"close now", "settings panel", "main dashboard"};
        // Only the close is seen, because this test does not advance the manual time and the
        // history panel is still waiting. historyPanelOutlivesThePanel covers the rest.
        QTest::newRow("view logs") << "viewLogs" << false << QStringList{"close now"};
    }
    void rowActions()
    {
        QFETCH(QString, row);
        QFETCH(bool, running);
        QFETCH(QStringList, calls);
        Panel p;
        p.store.setIsBackgroundAutomationRunning(running);
        // The store's own signals go into the same list as the window calls, so the test also
        // proves that the panel state is set before the main window appears.
        QObject::connect(&p.store, &ZavikStore::isTrashPanelPresentedChanged, [&p] { p.calls << "trash panel"; });
        QObject::connect(&p.store, &ZavikStore::isSettingsWindowPresentedChanged,
                         [&p] { p.calls << "settings panel"; });
        // Each row name in rowActions_data needs an entry here: a missing one would give a null
        // member pointer, and calling through that is undefined.
        const QHash<QString, void (QuickPanelPresentation::*)()> actions{
            {QStringLiteral("automation"), &QuickPanelPresentation::toggleBackgroundAutomation},
            {QStringLiteral("trash"), &QuickPanelPresentation::showTrashCleanup},
            {QStringLiteral("open"), &QuickPanelPresentation::openZavik},
            {QStringLiteral("settings"), &QuickPanelPresentation::showSettings},
            {QStringLiteral("viewLogs"), &QuickPanelPresentation::showHistoryPanel},
        };
        (p.presentation.get()->*actions.value(row))();
        QCOMPARE(p.calls, calls);
    }

    void quitRow_data()
    {
        QTest::addColumn<bool>("trayShown");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("no tray") << false << QStringList{"close now", "quit"};
        QTest::newRow("a tray, whose menu quits") << true << QStringList{};
    }

    // Where no tray shows Zavik's menu, the panel carries its Quit: a plain row that closes the panel at once
    // and then quits. Beside a tray the row is not shown, and a stray call does nothing.
    void quitRow()
    {
        QFETCH(bool, trayShown);
        QFETCH(QStringList, calls);
        // Set up before the Panel, so the tray state is in place while the presentation is built
        // and lasts until after it is destroyed.
        ScopedDesktopTray tray(trayShown);
        Panel p;
        p.store.setAppLanguage(ZavikLanguage::german);
        QCOMPARE(p.presentation->showsQuitRow(), !trayShown);
        // The row's data is there with or without a tray, which is why its title and symbol are
        // checked in both cases; showsQuitRow alone tells the view whether to display it.
        const QVariantMap quit = p.row(QStringLiteral("quit"));
        QCOMPARE(quit.value(QStringLiteral("title")).toString(), QStringLiteral("Zavik beenden"));
        QCOMPARE(quit.value(QStringLiteral("systemImage")).toString(), QStringLiteral("power"));
        QVERIFY(!quit.value(QStringLiteral("showsDisclosureIndicator")).toBool());
        QVERIFY(!quit.value(QStringLiteral("isDisabled")).toBool());
        // Called directly, as a stray call would be, to show that with a tray the action itself
        // refuses: nothing closes and nothing quits.
        p.presentation->quit();
        QCOMPARE(p.calls, calls);
    }

    // The history panel comes 80 ms after the panel closed at once, even though the panel, and the
    // presentation with it, is gone by then.
    void historyPanelOutlivesThePanel()
    {
        Panel p;
        p.presentation->showHistoryPanel();
        // Destroys the presentation while the delay is still running. The pending call therefore
        // must not depend on it; it needs only the window callback, which writes to this Panel.
        p.presentation.reset();
        // 79 ms and then 1 more pin the delay to exactly 80: one step earlier nothing but the
        // close may have happened.
        p.fixture.time.advance(79);
        QCOMPARE(p.calls, QStringList{"close now"});
        p.fixture.time.advance(1);
        QCOMPARE(p.calls, (QStringList{"close now", "history background"}));
    }

    // Without a view model (a preview) the rows still act and close nothing.
    void withoutViewModel()
    {
        Panel p;
        // The view model itself still exists and would write down a close, so the missing "close"
        // entries show that the presentation no longer uses it.
        p.presentation->setViewModel(nullptr);
        // With automation stopped the toggle has to start it, hence "start" in the expected calls.
        p.store.setIsBackgroundAutomationRunning(false);
        p.presentation->openZavik();
        p.presentation->toggleBackgroundAutomation();
        QCOMPARE(p.calls, (QStringList{"main dashboard", "start"}));
    }
};

// Runs with a QCoreApplication only, because the tests read the presentation's values and draw no
// window.
QTEST_GUILESS_MAIN(TestQuickPanelPresentation)
#include "tst_quick_panel_presentation.moc"
