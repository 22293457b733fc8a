// The program's entry: one running Zavik per user that takes URLs, actions and reopens from other `zavik`
// processes, lives in the system tray and opens its windows on demand.

#include "app/application_windows.h"
#include "app/launch_arguments.h"
#include "app/program_quit.h"
#include "app/quit_shortcut.h"
#include "app/scene_renderer.h"
#include "app/sidebar_panel_window.h"
#include "app/sidebar_window_system.h"
#include "app/status_quick_panel_controller.h"
#include "app/termination_signals.h"
#include "app/zavik_app_sweep_panel_controller.h"
#include "app/zavik_application_delegate.h"
#include "app/zavik_command_line.h"
#include "app/zavik_history_panel_controller.h"
#include "app/zavik_main_window_controller.h"
#include "app/zavik_permission_window_controller.h"
#include "app/zavik_shortcut_actions.h"
#include "app/zavik_sidebar_controller.h"
#include "channel/instance_channel.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"
#include "ui/kit/script_fonts.h"
#include "ui/kit/toolkit_translations.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/shell/desktop_tray.h"
#include "ui/shell/quick_system_dialogs.h"
#include "ui/shell/store_singleton.h"
#include "ui/shell/system_dialogs_singleton.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/sidebar/sidebar_calls.h"
#include "ui/tray/quick_panel_window_calls.h"
#include "updates/restart_handover.h"
#include "updates/update_panel_model.h"
#include "updates/zavik_update_service.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QStorageInfo>
#include <QTextStream>
#include <QTimer>

#include <cstdlib>
#include <memory>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

using namespace std::chrono_literals;

// A running instance answers at once; one started for an action first loads its state.
constexpr std::chrono::milliseconds runningInstanceWait = 5s;
constexpr std::chrono::milliseconds startingInstanceWait = 30s;
// How long the store's workers may take to end after the event loop has ended.
constexpr std::chrono::milliseconds exitWorkLimit = 3s;
// How long an updated program waits for the one it replaces: well past that one's quit (its runs' two
// bounds and the workers' limit).
constexpr std::chrono::milliseconds replacedProgramWait = 60s;

QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return arguments;
}

int forward(int argc, char **argv, const InstanceRequest &request, const QString &directory,
            std::chrono::milliseconds wait)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout), err(stderr);
    return ZavikCommandLine::forward(request, directory, wait, out, err);
}

int failWith(int argc, char **argv, const QString &sourcePhrase, const QVariantList &arguments = {})
{
    QCoreApplication app(argc, argv);
    QTextStream(stderr) << ZavikLocalizer::phrase(sourcePhrase, ZavikLanguage::system, arguments) << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication::setApplicationName(QStringLiteral("Zavik"));
    QCoreApplication::setApplicationVersion(QStringLiteral(ZAVIK_VERSION));
    const InstanceRequest request = ZavikCommandLine::request(argumentsOf(argc, argv), ZavikCommandLine::startupToken());
    if (request.kind == InstanceRequest::Kind::action && !ZavikShortcutActions::named(request.value)) {
        QCoreApplication app(argc, argv);
        QTextStream(stderr) << ZavikCommandLine::unknownActionText(request.value) << '\n';
        return ZavikCommandLine::unknownActionStatus;
    }

    // Started by Install and Restart: the program it replaces may still be writing what this one would read,
    // so this one waits for it to end. One that does not end finds the lock held and gets the reopen.
    if (const std::optional<qint64> replaced = RestartHandover::takeReplacedProcess())
        RestartHandover::waitForEnd(*replaced, replacedProgramWait);
    const QString directory = InstanceChannel::defaultDirectory();
    InstanceChannel channel(directory);
    const std::expected<bool, InstanceChannelError> claimed = channel.claim();
    if (!claimed)
        return failWith(argc, argv, QStringLiteral("Zavik 无法使用运行目录 %@：它必须是只属于当前用户的文件夹。"),
                        {directory});
    if (!*claimed) return forward(argc, argv, request, directory, runningInstanceWait);
    // Checked before any window-system object exists: without a display Qt would abort with its own message.
    if (!LaunchArguments::hasGraphicalSession())
        return failWith(argc, argv, QStringLiteral("Zavik 需要图形桌面会话（DISPLAY 和 WAYLAND_DISPLAY 均未设置）。"));
    if (request.kind == InstanceRequest::Kind::action) {
        // An action starts Zavik but does not become it: the caller gets its reply and its prompt back.
        channel.release();
        QCoreApplication app(argc, argv);
        QTextStream out(stdout), err(stderr);
        const bool started = QProcess::startDetached(QCoreApplication::applicationFilePath(), {});
        return ZavikCommandLine::forward(request, directory, started ? startingInstanceWait : 0ms, out, err);
    }

    // Widgets, for the tray icon and its menu.
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    // A window keeps the renderer it was made with: chosen before the first one.
    SceneRenderer::apply();
    QGuiApplication::setDesktopFileName(QStringLiteral("zavik"));
    TerminationSignals terminationSignals;
    if (!channel.listen()) {
        QTextStream(stderr) << ZavikLocalizer::phrase(
                                   QStringLiteral("Zavik 无法在 %@ 建立实例套接字：它所在的文件夹必须只属于当前用户。"),
                                   ZavikLanguage::system, {channel.socketPath()})
                            << '\n';
        return 1;
    }

    ZavikStore &store = ZavikStore::shared();
    ZavikUpdateService &updateService = ZavikUpdateService::shared();
    StoreSingleton::setInstance(&store);
    UpdateServiceSingleton::setInstance(&updateService);
    ScriptFonts::follow(store);
    ToolkitTranslations::follow(store);
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QuickSystemDialogs systemDialogs(engine);
    SystemDialogsSingleton::setInstance(&systemDialogs);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/ExternalPathsDialog.qml")));
    if (engine.rootObjects().isEmpty()) return 1;
    QQmlComponent updatePanelWindow(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Zavik/Ui/UpdatePanelWindow.qml")));
    const std::unique_ptr<QObject> updatePanel(updatePanelWindow.createWithInitialProperties(
        {{QStringLiteral("panel"), QVariant::fromValue(&ZavikUpdateService::sharedPanel())}}));
    if (!updatePanel) return 1;

    // The sidebar's orb opens the settings over the main window, which is built after it.
    std::function<void(AppSection)> showMainWindowAt;
    ZavikSidebarController sidebar({
        &store,
        &StoreTimer::make,
        &QDateTime::currentDateTimeUtc,
        [] { return QPointF(QCursor::pos()); },
        &SidebarScreenList::current,
        &SidebarWindowSystem::isSupported,
        [&engine](ZavikSidebarController &controller) {
            return std::unique_ptr<SidebarPanel>(new SidebarPanelWindow(engine, controller));
        },
        []() -> std::optional<SidebarVolumeUsage> {
            const QStorageInfo volume(QDir::homePath());
            if (!volume.isValid() || !volume.isReady()) return std::nullopt;
            return SidebarVolumeUsage{volume.bytesTotal(), volume.bytesAvailable()};
        },
        &refreshTrashRecordsOnly,
        [&showMainWindowAt](AppSection section) { showMainWindowAt(section); },
        LaunchArguments::isSidebarActivityPreviewLaunch(),
    });
    ZavikSidebarController::setShared(&sidebar);
    ZavikPermissionWindowController permissionWindow(store, engine, sidebar);
    ZavikMainWindowController mainWindow(store, engine, permissionWindow);
    showMainWindowAt = [&mainWindow](AppSection section) { mainWindow.show(section); };
    ZavikHistoryPanelController historyPanel(store, engine);
    ZavikPermissionWindowController::setShared(&permissionWindow);
    ZavikMainWindowController::setShared(&mainWindow);
    ZavikHistoryPanelController::setShared(&historyPanel);
    ZavikAppSweepPanelController appSweepPanel(store, engine);
    ZavikAppSweepPanelController::setShared(&appSweepPanel);
    QObject::connect(&store, &ZavikStore::appSweepReviewPresented, &appSweepPanel,
                     &ZavikAppSweepPanelController::show);
    RulesPageController::setBackgroundHistoryOpener(
        [&historyPanel](ZavikStore &) { historyPanel.show(OperationHistoryFilter::background); });

    // The tray menu's Quit, the quick panel's Quit row and Ctrl+Q in any window end Zavik alike, and the
    // session's end takes the same road: after the files under way, with them recorded.
    ProgramQuit programQuit(store, &QCoreApplication::quit);
    QObject::connect(&terminationSignals, &TerminationSignals::received, &programQuit, &ProgramQuit::requestedBySystem);
    const auto quitAtUsersRequest = [&programQuit] { programQuit.requestedByUser(); };
    // Install and Restart takes the same road, once the updated program has started: it waits for this
    // process to end before it becomes Zavik.
    ZavikUpdateService::setSharedQuitForRestart([&programQuit] { programQuit.requestedForRestart(); });
    QuitShortcut quitShortcut(quitAtUsersRequest);
    app.installEventFilter(&quitShortcut);

    const bool isBackgroundAgent = LaunchArguments::isBackgroundAgentLaunch();
    DesktopTray::setShown(QSystemTrayIcon::isSystemTrayAvailable());
    StatusQuickPanelController statusItem({
        &store,
        &engine,
        [&mainWindow] { mainWindow.show(AppSection::dashboard); },
        [&updateService] { updateService.checkForUpdatesWithPanel(); },
        [&updateService] { return updateService.canStartUpdateCheck(); },
        quitAtUsersRequest,
        isBackgroundAgent,
    });
    StatusQuickPanelController::setShared(&statusItem);
    QuickPanelWindowCalls &quickPanelCalls = QuickPanelWindowCalls::program();
    quickPanelCalls.showMainWindow = [&mainWindow](std::optional<AppSection> section) { mainWindow.show(section); };
    quickPanelCalls.showHistoryPanel = [&historyPanel](OperationHistoryFilter filter) { historyPanel.show(filter); };
    quickPanelCalls.showQuickPanelBelow = [&statusItem](QRect anchor) { statusItem.toggleBelow(anchor); };
    quickPanelCalls.quit = quitAtUsersRequest;
    quickPanelCalls.isBackgroundAgentLaunch = isBackgroundAgent;
    SidebarCalls &sidebarCalls = SidebarCalls::program();
    sidebarCalls.showMainWindow = [&mainWindow](AppSection section) { mainWindow.show(section); };
    sidebarCalls.showHistoryPanel = [&historyPanel](OperationHistoryFilter filter) { historyPanel.show(filter); };
    sidebarCalls.dismissActivity = [&sidebar] { sidebar.dismissActivity(); };

    ZavikApplicationDelegate delegate({
        &store,
        &statusItem,
        &sidebar,
        [&updateService] { updateService.refreshUpdateBadgeOnLaunch(); },
        [&mainWindow](std::optional<AppSection> section) { mainWindow.show(section); },
        &ZavikMainWindowController::hideVisibleWindowsForBackgroundLaunch,
        &ApplicationWindows::hasVisibleWindows,
        &StoreTimer::make,
        LaunchArguments::showsMainWindowAtLaunch(QCoreApplication::arguments(), DesktopTray::isShown()),
    });
    delegate.listen(channel);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &delegate, &ZavikApplicationDelegate::applicationWillTerminate);

    QTimer::singleShot(0, &delegate, [&delegate, request] {
        delegate.applicationDidFinishLaunching();
        // The URL this process was started with is handled like any later one.
        if (request.kind == InstanceRequest::Kind::url) delegate.handleURL(request.value);
    });
    const int status = app.exec();
    // The workers end while the windows, the engine and the application they may still touch stand. Work
    // that does not end in time is left to the process's end: everything has been written by then, and
    // tearing objects down under running threads is what would crash.
    if (!store.finishWorkBeforeExit(exitWorkLimit)) {
        qWarning("Zavik: background work still running at exit; ending without tearing down");
        std::quick_exit(status);
    }
    return status;
}
