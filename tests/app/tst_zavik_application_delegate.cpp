// The launch, request and termination steps of the application delegate, against recording stand-ins
// for the tray, the sidebar, the windows and the update badge.

#include "app/launch_arguments.h"
#include "app/status_item_lifecycle.h"
#include "app/zavik_application_delegate.h"
#include "app/zavik_sidebar_controller.h"
#include "model/navigation_types.h"
#include "store/support_store_fixture.h"

#include <QTest>

namespace {

using Calls = QStringList;

// Logs a tag for each call in place of driving a tray. The list and the store are borrowed by
// reference, so both must outlive this object.
class RecordingStatusItem : public StatusItemLifecycle {
public:
    explicit RecordingStatusItem(Calls &calls, const ZavikStore &store) : m_calls(calls), m_store(store) {}
    void syncStatusItemVisibility() override
    {
        // The tag comes from the preference as it stands at the call, not from whether an item
        // exists, so a second sync would log the same tag again.
        m_calls << (m_store.keepMenuBarItemVisible() ? QStringLiteral("item.create") : QStringLiteral("item.remove"));
    }
    void installAutomationStateObserver() override { m_calls << QStringLiteral("item.observe"); }
    void restartBlinkTimer() override { m_calls << QStringLiteral("item.blink"); }
    void stop() override { m_calls << QStringLiteral("item.stop"); }

private:
    Calls &m_calls;
    const ZavikStore &m_store;
};

class RecordingSidebar : public ZavikSidebarController {
public:
    explicit RecordingSidebar(Calls &calls) : m_calls(calls) {}
    void installScreenParametersObserver() override { m_calls << QStringLiteral("sidebar.observe"); }
    void syncFromStore() override { m_calls << QStringLiteral("sidebar.sync"); }
    void presentActivityPreviewIfRequested() override { m_calls << QStringLiteral("sidebar.preview"); }
    void stop() override { m_calls << QStringLiteral("sidebar.stop"); }

private:
    Calls &m_calls;
};

// A store, the stand-ins and the delegate on them; every call lands in `calls` in order.
struct DelegateFixture {
    bool showsMainWindow = false;
    StoreFixture fixture;
    Calls calls;
    RecordingStatusItem statusItem{calls, *fixture.store};
    RecordingSidebar sidebar{calls};
    bool windowsVisible = false;
    // The lambdas capture `this`, so a fixture has to stay where it was built. Its timers come
    // from the manual clock, so delayed steps run only when a test advances the time.
    ZavikApplicationDelegate delegate{ZavikApplicationDelegateDependencies{
        fixture.store.get(),
        &statusItem,
        &sidebar,
        [this] { calls << QStringLiteral("badge"); },
        [this](std::optional<AppSection> section) {
            // A call with a section logs "show." plus the section's raw value, and one without
            // logs plain "show", so a test can tell a jump to a page from simply bringing up the
            // window.
            calls << (section ? QStringLiteral("show.") + zavik::rawValue(*section) : QStringLiteral("show"));
        },
        [this] { calls << QStringLiteral("hide"); },
        [this] { return windowsVisible; },
        fixture.time.timers(),
        showsMainWindow,
    }};

    explicit DelegateFixture(bool showsMainWindowAtLaunch = false) : showsMainWindow(showsMainWindowAtLaunch)
    {
        fixture.store->startUp();
    }
};

} // namespace

class TestZavikApplicationDelegate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The match is on a whole argument, letter case included, at any position. The first argument
    // counts too: a lone "--background-agent" is found, while "--background-agent=1" and a path
    // that merely contains the text are not.
    void backgroundAgentArgument_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("isBackgroundAgent");
        QTest::newRow("exact") << QStringList{"/usr/bin/zavik", "--background-agent"} << true;
        QTest::newRow("among others") << QStringList{"zavik", "--verbose", "--background-agent", "x"} << true;
        QTest::newRow("other letter case") << QStringList{"zavik", "--Background-Agent"} << false;
        QTest::newRow("with a value") << QStringList{"zavik", "--background-agent=1"} << false;
        QTest::newRow("as the program path") << QStringList{"--background-agent"} << true;
        QTest::newRow("inside the program path") << QStringList{"/opt/--background-agent/zavik"} << false;
        QTest::newRow("none") << QStringList{"zavik"} << false;
    }
    void backgroundAgentArgument()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, isBackgroundAgent);
        QCOMPARE(LaunchArguments::containsBackgroundAgent(arguments), isBackgroundAgent);
    }

    void launchRunsItsStepsInOrder_data()
    {
        QTest::addColumn<bool>("keepMenuBarItemVisible");
        QTest::addColumn<QString>("itemStep");
        QTest::newRow("item kept") << true << "item.create";
        QTest::newRow("item off") << false << "item.remove";
    }
    void launchRunsItsStepsInOrder()
    {
        QFETCH(bool, keepMenuBarItemVisible);
        QFETCH(QString, itemStep);
        DelegateFixture f;
        // Set before the launch because the item sync inside it reads the preference; a later
        // change would not alter the expected item step.
        f.fixture.store->setKeepMenuBarItemVisible(keepMenuBarItemVisible);

        f.delegate.applicationDidFinishLaunching();
        // The observer and the blink restart run whether or not there is an item; the badge once.
        QCOMPARE(f.calls, (Calls{"hide", itemStep, "item.observe", "item.blink", "badge"}));

        // Clearing between stages makes each comparison cover one stretch of time only. The
        // sidebar steps must come after the launch call has returned and before 200 ms, behind a
        // second hide.
        f.calls.clear();
        f.fixture.time.advance(199);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(f.calls, (Calls{"hide", "sidebar.observe", "sidebar.sync", "sidebar.preview"}));

        f.calls.clear();
        // 199 + 1 reaches 200 ms exactly, when the last hide is due. No posted events are
        // delivered here, so the timer has to do the hiding itself.
        f.fixture.time.advance(1);
        QCOMPARE(f.calls, (Calls{"hide"}));
        f.calls.clear();
        // Ten more seconds with no call shows that nothing in the launch sequence repeats.
        f.fixture.time.advance(10'000);
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.calls.isEmpty());
    }

    // Without a tray only the user's own start shows the main window; the login item's and the keep-alive
    // service's stay quiet, and a tray keeps every start quiet.
    void mainWindowAtLaunch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hasSystemTray");
        QTest::addColumn<bool>("shows");
        QTest::newRow("tray, user") << QStringList{"zavik"} << true << false;
        QTest::newRow("no tray, user") << QStringList{"zavik"} << false << true;
        QTest::newRow("no tray, URL") << QStringList{"zavik", "zavik://open"} << false << true;
        QTest::newRow("no tray, login") << QStringList{"zavik", "--login"} << false << false;
        QTest::newRow("no tray, login option with a value") << QStringList{"zavik", "--login=1"} << false << true;
        QTest::newRow("no tray, keep-alive") << QStringList{"zavik", "--background-agent"} << false << false;
    }
    // Checks the decision from the arguments first, then hands the same answer to a delegate to
    // see it carried out.
    void mainWindowAtLaunch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hasSystemTray);
        QFETCH(bool, shows);
        QCOMPARE(LaunchArguments::showsMainWindowAtLaunch(arguments, hasSystemTray), shows);

        DelegateFixture f(shows);
        f.delegate.applicationDidFinishLaunching();
        // Runs the launch up to 1 ms before its last step, so that the clear below leaves only
        // what happens at 200 ms.
        f.fixture.time.advance(199);
        QCoreApplication::sendPostedEvents();
        f.calls.clear();
        // Shown after the last hiding, so it stays.
        f.fixture.time.advance(1);
        QCOMPARE(f.calls, shows ? (Calls{"hide", "show"}) : (Calls{"hide"}));
    }

    void terminationFlushesBeforeStopping()
    {
        DelegateFixture f;
        // A change whose save still waits on its timer must reach the state file.
        const bool flipped = !f.fixture.store->hasCompletedPermissionOnboarding();
        // Flipping the current value makes this a real change whatever the store starts with. The
        // clock is not advanced before the termination, so no timer falls due in between.
        f.fixture.store->setHasCompletedPermissionOnboarding(flipped);
        f.fixture.store->scheduleOperationStateSave();
        f.delegate.applicationWillTerminate();
        QCOMPARE(f.calls, (Calls{"item.stop", "sidebar.stop"}));

        // Saving leaves no entry in `calls`, so the proof is a reopened store that starts up with
        // the flipped value.
        ZavikStore &next = f.fixture.reopen();
        next.startUp();
        QCOMPARE(next.hasCompletedPermissionOnboarding(), flipped);
    }

    void reopenShowsTheMainWindowOnlyWithoutVisibleWindows_data()
    {
        QTest::addColumn<bool>("windowsVisible");
        QTest::addColumn<Calls>("expected");
        QTest::newRow("nothing visible") << false << Calls{"show"};
        QTest::newRow("a window visible") << true << Calls{};
    }
    // The argument decides, not the fixture's own `windowsVisible`, which stays false in both
    // rows. The request counts as handled either way, even when no window is shown.
    void reopenShowsTheMainWindowOnlyWithoutVisibleWindows()
    {
        QFETCH(bool, windowsVisible);
        QFETCH(Calls, expected);
        DelegateFixture f;
        QVERIFY(f.delegate.applicationShouldHandleReopen(windowsVisible));
        QCOMPARE(f.calls, expected);
    }

    void everyURLShowsTheSelectedPage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<AppSection>("shown");
        QTest::newRow("open a page") << "zavik://open?section=history" << AppSection::history;
        QTest::newRow("not a command") << "zavik://nothing-known" << AppSection::rules;
        QTest::newRow("another scheme") << "https://example.org" << AppSection::rules;
    }
    void everyURLShowsTheSelectedPage()
    {
        QFETCH(QString, url);
        QFETCH(AppSection, shown);
        DelegateFixture f;
        // The starting page has to be known: the two URLs that select nothing must show this same
        // page, while the history row must move away from it.
        QCOMPARE(f.fixture.store->selectedSection(), AppSection::rules);
        f.delegate.handleURL(url);
        QCOMPARE(f.calls, (Calls{QStringLiteral("show.") + zavik::rawValue(shown)}));
    }

    // Undo and redo open a page even with nothing to act on. Starting or stopping the background
    // work and an unknown action open none, yet each still gets a reply that is not empty.
    void actionsAnswerThenOpenZavikAtTheirPage_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Calls>("expected");
        const auto shown = [](AppSection section) { return Calls{QStringLiteral("show.") + zavik::rawValue(section)}; };
        QTest::newRow("scan") << "scan-folders" << shown(AppSection::rules);
        QTest::newRow("review") << "open-review" << shown(AppSection::organize);
        QTest::newRow("rules") << "open-rules" << shown(AppSection::rules);
        QTest::newRow("history") << "open-history" << shown(AppSection::history);
        QTest::newRow("background logs") << "open-background-logs" << shown(AppSection::history);
        QTest::newRow("undo with nothing to undo") << "undo-latest" << shown(AppSection::rules);
        QTest::newRow("redo with nothing to redo") << "redo-latest" << shown(AppSection::rules);
        QTest::newRow("start background") << "start-background" << Calls{};
        QTest::newRow("stop background") << "stop-background" << Calls{};
        QTest::newRow("unknown") << "no-such-action" << Calls{};
    }
    void actionsAnswerThenOpenZavikAtTheirPage()
    {
        QFETCH(QString, action);
        QFETCH(Calls, expected);
        DelegateFixture f;
        QString reply;
        // The placeholder makes the list non-empty from the start, so the emptiness check below
        // fails if the callback never runs.
        Calls callsAtReply{QStringLiteral("unanswered")};
        // The callback copies the list as it is at the moment of the reply. It must run before
        // `handleAction` returns, since the checks follow with no turn of the event loop.
        f.delegate.handleAction(action, [&](const QString &text) {
            reply = text;
            callsAtReply = f.calls;
        });
        QVERIFY(!reply.isEmpty());
        // The caller has its answer before any window comes up.
        QVERIFY(callsAtReply.isEmpty());
        QCOMPARE(f.calls, expected);
    }
};

QTEST_MAIN(TestZavikApplicationDelegate)
#include "tst_zavik_application_delegate.moc"
