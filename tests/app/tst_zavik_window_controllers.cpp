// The main window's gate, the ordering of our windows, the onboarding's start and completion, the
// history panel, and the placement of the leftover review panel, on real offscreen windows.

#include "app/application_windows.h"
#include "app/zavik_app_sweep_panel_controller.h"
#include "app/zavik_application_delegate.h"
#include "app/zavik_history_panel_controller.h"
#include "app/zavik_main_window_controller.h"
#include "app/zavik_permission_window_controller.h"
#include "app/zavik_shortcut_actions.h"
#include "app/zavik_sidebar_controller.h"
#include "store/support_store_fixture.h"
#include "ui/shell/store_singleton.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_update_service_fixture.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Runs the main, permission and history window controllers on real windows and checks which are
// visible, in what state, and what was written to the store. Showing the main window passes a gate
// on two facts, onboarding completed and folder access, and leads to the permission window unless
// both hold; completing the onboarding meets the same gate again. The controllers share one store
// and one QML engine, held by a fixture built anew in the tests that use it. The import refers to
// the static QML plugin, which the linker could otherwise leave out.
Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

using namespace Qt::StringLiterals;

namespace {

// Takes the place of the real sidebar, so that completing the onboarding builds no panel and the
// syncs asked for can be counted.
class CountingSidebar : public ZavikSidebarController {
public:
    int syncs = 0;
    void syncFromStore() override { ++syncs; }
};

// The three controllers on a started store whose folder probe answers as the test says.
struct Windows {
    // Declared before the fixture because the folder probe set up there reads it. The probe looks
    // at it on each call, through this, so a Windows object must stay where it was built.
    bool accessGranted = true;
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        dependencies.folderAccess = [this](const QString &) {
            return accessGranted ? zavik::FolderAccess::readable : zavik::FolderAccess::refused;
        };
    }};
    // The order of declaration matters from here on: each controller is built after the store,
    // engine and sidebar it is given, and destroyed before them.
    ZavikStore &store = *fixture.store;
    UpdateServiceFixture updates;
    QQmlEngine engine;
    CountingSidebar sidebar;
    ZavikPermissionWindowController permission{store, engine, sidebar};
    ZavikMainWindowController main{store, engine, permission};
    ZavikHistoryPanelController history{store, engine};

    Windows(bool completedOnboarding = true, bool access = true) : accessGranted(access)
    {
        store.startUp();
        store.setHasCompletedPermissionOnboarding(completedOnboarding);
        // The singletons and the import path have to be in place before the first show, when a
        // controller builds its window from QML.
        StoreSingleton::setInstance(&store);
        UpdateServiceSingleton::setInstance(updates.service.get());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    }
    // Runs while the members still exist. A window left visible would count in the visibility
    // checks of a later test, and the update singleton must not keep a pointer to a service about
    // to be destroyed.
    ~Windows()
    {
        for (QWindow *window : QGuiApplication::topLevelWindows())
            window->hide();
        UpdateServiceSingleton::setInstance(nullptr);
    }
    // A window that was never built counts as not shown, like a hidden one; where the difference
    // matters, a test checks window() for null as well.
    static bool shown(const QQuickWindow *window) { return window && window->isVisible(); }
};

} // namespace

class TestZavikWindowControllers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Any warning fails, but the offscreen platform's note that it cannot raise a window.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support raise)"))); }

    void gateChoosesTheWindow_data()
    {
        QTest::addColumn<bool>("completedOnboarding");
        QTest::addColumn<bool>("access");
        QTest::addColumn<bool>("mainShown");
        QTest::newRow("completed, access") << true << true << true;
        QTest::newRow("completed, no access") << true << false << false;
        QTest::newRow("not completed, access") << false << true << false;
        QTest::newRow("not completed, no access") << false << false << false;
    }
    void gateChoosesTheWindow()
    {
        QFETCH(bool, completedOnboarding);
        QFETCH(bool, access);
        QFETCH(bool, mainShown);
        Windows w(completedOnboarding, access);
        w.main.show();
        QCOMPARE(Windows::shown(w.main.window()), mainShown);
        QCOMPARE(Windows::shown(w.permission.window()), !mainShown);
        if (mainShown) {
            QCOMPARE(w.main.window()->minimumSize(), ZavikMainWindowController::minimumSize);
            QCOMPARE(w.main.window()->size(), ZavikMainWindowController::contentSize);
        } else {
            // Fixed size, and the onboarding starts where the store's state says.
            QCOMPARE(w.permission.window()->minimumSize(), ZavikPermissionWindowController::contentSize);
            QCOMPARE(w.permission.window()->maximumSize(), ZavikPermissionWindowController::contentSize);
            auto *onboarding = w.permission.window()->findChild<QQuickItem *>(QStringLiteral("zavikWindowContent"));
            QVERIFY(onboarding);
            // The step follows the onboarding flag alone: with it set but access refused, the user
            // starts at the permission step and skips the welcome.
            QCOMPARE(onboarding->property("step").toString(),
                     completedOnboarding ? QStringLiteral("permission") : QStringLiteral("welcome"));
        }
    }

    // show keeps the requested section in the store even when the gate holds the main window back
    // before it is built. completeOnboarding then sets the flag, syncs the sidebar once and opens
    // the main window, leaving the stored section alone, so the earlier request is honoured.
    void sectionIsStoredWhileGatedAndUsedLater()
    {
        Windows w(false, true);
        w.main.show(AppSection::history);
        QCOMPARE(w.store.selectedSection(), AppSection::history);
        QVERIFY(Windows::shown(w.permission.window()));
        QVERIFY(!w.main.window());

        w.permission.completeOnboarding();
        QVERIFY(w.store.hasCompletedPermissionOnboarding());
        QCOMPARE(w.sidebar.syncs, 1);
        QVERIFY(Windows::shown(w.main.window()));
        QVERIFY(!Windows::shown(w.permission.window()));
        QCOMPARE(w.store.selectedSection(), AppSection::history);
    }

    // Completing sets the flag, but the probe still refuses, so the gate leads back to the
    // permission window, with new content that starts at the permission step.
    void completingWithoutAccessComesBackAtThePermissionStep()
    {
        Windows w(false, false);
        w.main.show();
        w.permission.completeOnboarding();
        QVERIFY(!w.main.window());
        QVERIFY(Windows::shown(w.permission.window()));
        // The replaced content is only marked for deletion, and no event loop runs here to carry
        // that out. Without this call the window could still hold two children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QQuickItem *> contents = w.permission.window()->contentItem()->childItems();
        QCOMPARE(contents.size(), 1);
        QCOMPARE(contents.first()->property("step").toString(), QStringLiteral("permission"));
    }

    // An empty optional means the caller names no page, and the current one stays without a
    // signal.
    void sectionChangesNotifyOnlyWhenTheyChange_data()
    {
        QTest::addColumn<std::optional<AppSection>>("section");
        QTest::addColumn<AppSection>("expected");
        QTest::addColumn<int>("notifications");
        QTest::newRow("none keeps the page") << std::optional<AppSection>() << AppSection::organize << 0;
        QTest::newRow("the same page") << std::optional<AppSection>(AppSection::organize) << AppSection::organize << 0;
        QTest::newRow("another page") << std::optional<AppSection>(AppSection::dashboard) << AppSection::dashboard << 1;
    }
    void sectionChangesNotifyOnlyWhenTheyChange()
    {
        QFETCH(std::optional<AppSection>, section);
        QFETCH(AppSection, expected);
        QFETCH(int, notifications);
        Windows w;
        w.store.setSelectedSection(AppSection::organize);
        // The spy starts after organize is selected, so only what show does is counted.
        QSignalSpy changes(&w.store, &ZavikStore::selectedSectionChanged);
        w.main.show(section);
        QCOMPARE(w.store.selectedSection(), expected);
        QCOMPARE(changes.size(), notifications);
        QVERIFY(Windows::shown(w.main.window()));
    }

    // The windows cover the cases: an ordinary one, a dialog, one that stays on top and one marked
    // as a panel. The permission window hides the ordinary and the floating one; the main window
    // hides the ordinary one and the permission window but not the floating one. The dialog, the
    // marked window and the history panel survive both.
    void showingAWindowHidesPlainWindowsButNoPanel()
    {
        Windows w;
        QWindow plain, dialog, floating, marked;
        dialog.setFlags(Qt::Dialog);
        floating.setFlag(Qt::WindowStaysOnTopHint);
        ApplicationWindows::markAsPanel(marked);
        for (QWindow *window : {&plain, &dialog, &floating, &marked})
            window->show();
        w.history.show(OperationHistoryFilter::all);
        w.store.setHasCompletedPermissionOnboarding(false);
        w.main.show();
        QVERIFY(Windows::shown(w.permission.window()));
        QVERIFY(!plain.isVisible());
        // Hiding at launch and for the permission window spares only panels.
        QVERIFY(!floating.isVisible());
        QVERIFY(dialog.isVisible() && marked.isVisible() && Windows::shown(w.history.window()));

        w.store.setHasCompletedPermissionOnboarding(true);
        plain.show();
        floating.show();
        w.main.show();
        QVERIFY(Windows::shown(w.main.window()));
        QVERIFY(!Windows::shown(w.permission.window()));
        QVERIFY(!plain.isVisible());
        // The main window leaves windows of other levels where they are.
        QVERIFY(floating.isVisible());
        QVERIFY(dialog.isVisible() && marked.isVisible() && Windows::shown(w.history.window()));

        w.main.window()->close();
        QVERIFY(!Windows::shown(w.main.window()));
        QVERIFY(Windows::shown(w.history.window()));
        // Closing hid the window; it is kept and shown again.
        QQuickWindow *const kept = w.main.window();
        w.main.show();
        QCOMPARE(w.main.window(), kept);
        QVERIFY(kept->isVisible());
    }

    // Bringing the main window forward for an action run from outside (`zavik --action …`) or for any other
    // caller keeps the size the user gave it: a maximised or full-screen window stays so, and a minimised one
    // comes back as it was before it was minimised.
    void showingKeepsTheWindowsState_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<Qt::WindowStates>("before");
        QTest::addColumn<Qt::WindowStates>("after");
        // Window states are flags, so a window can be maximised and minimised at once, and the
        // maximised flag is what it returns to when the minimised one is taken off. Minimised
        // alone returns to no flag at all, the normal state.
        const Qt::WindowStates maximised(Qt::WindowMaximized), minimised(Qt::WindowMinimized);
        const Qt::WindowStates full(Qt::WindowFullScreen);
        QTest::newRow("undo the latest, maximised") << u"undo-latest"_s << maximised << maximised;
        QTest::newRow("background logs, maximised") << u"open-background-logs"_s << maximised << maximised;
        QTest::newRow("rules, full screen") << u"open-rules"_s << full << full;
        QTest::newRow("undo the latest, minimised from maximised")
            << u"undo-latest"_s << (maximised | minimised) << maximised;
        QTest::newRow("background logs, minimised") << u"open-background-logs"_s << minimised << Qt::WindowStates();
    }
    void showingKeepsTheWindowsState()
    {
        QFETCH(QString, action);
        QFETCH(Qt::WindowStates, before);
        Windows w;
        w.main.show();
        QQuickWindow *const window = w.main.window();
        window->setWindowStates(before);
        QCOMPARE(window->windowStates(), before);
        // What the program does with an action that opens Zavik.
        ZavikShortcutActions::perform(w.store, *ZavikShortcutActions::named(action));
        w.main.show(w.store.selectedSection());
        QVERIFY(window->isVisible());
        QTEST(window->windowStates(), "after");
        // Shown again after the user closed it: as it was when closed.
        const Qt::WindowStates shown = window->windowStates();
        window->close();
        w.main.show();
        QCOMPARE(window->windowStates(), shown);
    }

    // The history panel is spared, and it still counts as a visible window, unlike the resident
    // sidebar in the next test.
    void launchHidingSparesPanels()
    {
        Windows w;
        w.main.show();
        w.history.show(OperationHistoryFilter::all);
        ZavikMainWindowController::hideVisibleWindowsForBackgroundLaunch();
        QVERIFY(!Windows::shown(w.main.window()));
        QVERIFY(Windows::shown(w.history.window()));
        QVERIFY(ApplicationWindows::hasVisibleWindows());
    }

    // The docked sidebar is always up: with only it on screen, a reopen still shows the main window. A
    // minimised window is not on screen either.
    void aResidentPanelIsNoOpenWindow()
    {
        QWindow sidebar;
        ApplicationWindows::markAsResident(sidebar);
        sidebar.show();
        QVERIFY(ApplicationWindows::isPanel(sidebar));
        QVERIFY(!ApplicationWindows::hasVisibleWindows());
        QWindow other;
        other.show();
        QVERIFY(ApplicationWindows::hasVisibleWindows());
        other.setWindowStates(Qt::WindowMinimized);
        QVERIFY(!ApplicationWindows::hasVisibleWindows());
    }

    // A plain second `zavik` reaches the running one as a reopen: the main window comes back and forward
    // whether the user closed or minimised it, in the state it had; one already on screen is left as it is.
    // Before, a minimised window counted as on screen and stayed minimised.
    void aSecondStartBringsTheMainWindowBack_data()
    {
        QTest::addColumn<QString>("left"); // how the user left the window
        QTest::addColumn<Qt::WindowStates>("after");
        QTest::newRow("closed") << u"closed"_s << Qt::WindowStates();
        QTest::newRow("minimised") << u"minimised"_s << Qt::WindowStates();
        QTest::newRow("minimised from maximised")
            << u"minimised from maximised"_s << Qt::WindowStates(Qt::WindowMaximized);
        QTest::newRow("on screen, maximised") << u"maximised"_s << Qt::WindowStates(Qt::WindowMaximized);
    }
    void aSecondStartBringsTheMainWindowBack()
    {
        QFETCH(QString, left);
        Windows w;
        // The fifth entry is how the delegate shows the main window, and the last tells it whether
        // anything is on screen. The empty callbacks and the null pointer fill places that a
        // reopen does not need here.
        ZavikApplicationDelegate delegate({
            &w.store,
            nullptr,
            &w.sidebar,
            [] {},
            [&w](std::optional<AppSection> section) { w.main.show(section); },
            [] {},
            &ApplicationWindows::hasVisibleWindows,
        });
        QTemporaryDir runtime;
        InstanceChannel channel(runtime.path());
        delegate.listen(channel);
        w.main.show();
        QQuickWindow *const window = w.main.window();
        if (left == u"closed") window->close();
        if (left == u"minimised") window->setWindowStates(Qt::WindowMinimized);
        if (left == u"minimised from maximised") window->setWindowStates(Qt::WindowMaximized | Qt::WindowMinimized);
        if (left == u"maximised") window->setWindowStates(Qt::WindowMaximized);
        // Checks the starting point: only the maximised window counts as on screen, so in the
        // other rows the reopen has something to bring back.
        QCOMPARE(ApplicationWindows::hasVisibleWindows(), left == u"maximised");

        // The signal is emitted by hand in place of a second process. No event loop turns before
        // the checks, so the reopen has to be handled directly.
        Q_EMIT channel.reopenRequested(QString());
        QVERIFY(window->isVisible());
        QTEST(window->windowStates(), "after");
        QVERIFY(ApplicationWindows::hasVisibleWindows());
    }

    // Showing the panel writes both the dashboard tab and the filter to the store; the tab is set
    // to overview first so that the change can be seen. A second show keeps the same window and
    // changes the filter.
    void historyPanelShowsTheFilterWithNothingFocused()
    {
        Windows w;
        w.store.setStatusDashboardTab(StatusDashboardTab::overview);
        w.history.show(OperationHistoryFilter::undoable);
        QCOMPARE(w.store.statusDashboardTab(), StatusDashboardTab::history);
        QCOMPARE(w.store.historyFilter(), OperationHistoryFilter::undoable);
        QQuickWindow *panel = w.history.window();
        QVERIFY(Windows::shown(panel));
        QCOMPARE(panel->minimumSize(), ZavikHistoryPanelController::minimumSize);
        QCOMPARE(panel->size(), ZavikHistoryPanelController::preferredSize);
        QVERIFY(ApplicationWindows::isPanel(*panel));
        QVERIFY(panel->findChild<QQuickItem *>(QStringLiteral("historyView")));

        // Lets queued events run before the focus is read. Focus on the content item means that no
        // control inside the window has it.
        QCoreApplication::sendPostedEvents();
        QQuickItem *focused = panel->activeFocusItem();
        QVERIFY(!focused || focused == panel->contentItem());

        w.history.show(OperationHistoryFilter::today);
        QCOMPARE(w.history.window(), panel);
        QCOMPARE(w.store.historyFilter(), OperationHistoryFilter::today);
    }

    void titles_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("permissionTitle");
        QTest::addColumn<QString>("historyTitle");
        QTest::newRow("en") << ZavikLanguage::english << "Welcome to Zavik" << "Logs Panel";
        QTest::newRow("zh") << ZavikLanguage::simplifiedChinese << "欢迎使用 Zavik" << "日志面板";
    }
    void titles()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, permissionTitle);
        QFETCH(QString, historyTitle);
        // With the onboarding not completed, main.show builds the permission window, whose title
        // is tested here; the language has to be set before that.
        Windows w(false);
        w.store.setAppLanguage(language);
        w.main.show();
        w.history.show(OperationHistoryFilter::all);
        QCOMPARE(w.permission.window()->title(), permissionTitle);
        QCOMPARE(w.history.window()->title(), historyTitle);
        // Fixed when built: a later language change leaves the titles.
        w.store.setAppLanguage(language == ZavikLanguage::english ? ZavikLanguage::german : ZavikLanguage::english);
        w.main.show();
        QCOMPARE(w.permission.window()->title(), permissionTitle);
    }

    // At a width of 1440, x 840 is 120 past the middle and wins over 984, which would leave 56 at
    // the right. At 800 the right bound wins: 800 - 400 - 56 = 344. In the narrow row that bound
    // falls at -56, so the panel is held 16 inside the left edge, at 116.
    void appSweepPanelPosition_data()
    {
        QTest::addColumn<std::optional<QRect>>("available");
        QTest::addColumn<QSize>("panel");
        QTest::addColumn<std::optional<QPoint>>("expected");
        // The middle bound wins on a wide screen; the top sits 72 below the top (383 from the bottom).
        QTest::newRow("1440x875") << std::optional<QRect>(QRect(0, 0, 1440, 875)) << QSize(400, 420)
                                  << std::optional<QPoint>(QPoint(840, 72));
        QTest::newRow("right margin wins") << std::optional<QRect>(QRect(0, 0, 800, 875)) << QSize(400, 420)
                                           << std::optional<QPoint>(QPoint(344, 72));
        QTest::newRow("too narrow") << std::optional<QRect>(QRect(100, 0, 300, 875)) << QSize(400, 420)
                                    << std::optional<QPoint>(QPoint(116, 72));
        // 72 below the top would be 102, and the panel would end at 522, past the bottom at 480.
        // It moves up to 480 - 420 - 16 = 44, which is just 14 below the top.
        QTest::newRow("too low") << std::optional<QRect>(QRect(0, 30, 1440, 450)) << QSize(400, 420)
                                 << std::optional<QPoint>(QPoint(840, 44));
        // The first row's screen moved by (1920, 25): the result moves by as much, so positions
        // are on the whole desktop and not relative to the screen.
        QTest::newRow("offset screen") << std::optional<QRect>(QRect(1920, 25, 1440, 875)) << QSize(400, 420)
                                       << std::optional<QPoint>(QPoint(2760, 97));
        QTest::newRow("no screen") << std::optional<QRect>() << QSize(400, 420) << std::optional<QPoint>();
    }
    void appSweepPanelPosition()
    {
        QFETCH(std::optional<QRect>, available);
        QFETCH(QSize, panel);
        QFETCH(std::optional<QPoint>, expected);
        QCOMPARE(ZavikAppSweepPanelController::position(available, panel), expected);
    }
};

QTEST_MAIN(TestZavikWindowControllers)
#include "tst_zavik_window_controllers.moc"
