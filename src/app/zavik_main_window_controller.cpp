/*
 * Answers requests for the main window by passing them through a gate on the store's onboarding
 * and folder access state. A request that fails the gate goes to the permission controller, which
 * calls back into show() when the onboarding completes. The window is built on the first request
 * that gets through.
 */
#include "app/zavik_main_window_controller.h"

#include "app/application_windows.h"
#include "app/zavik_permission_window_controller.h"
#include "store/zavik_store.h"

#include <QGuiApplication>

ZavikMainWindowController::ZavikMainWindowController(ZavikStore &store, QQmlEngine &engine,
                                                     ZavikPermissionWindowController &permission, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine), m_permission(permission)
{
    // The callback keeps a bare pointer to this controller, which must therefore outlive any
    // completion of the onboarding. It passes no section, so the one stored by the earlier request
    // stays selected.
    m_permission.setShowMainWindow([this] { show(); });
}

ZavikMainWindowController::~ZavikMainWindowController()
{
    delete m_window;
}

void ZavikMainWindowController::show(std::optional<AppSection> section)
{
    if (section) m_store.setSelectedSection(*section);
    m_store.refreshFullDiskAccessStatus();
    // Both conditions are tested on each call: a user who finished onboarding but has since lost
    // access gets the permission window again.
    if (!m_store.hasCompletedPermissionOnboarding() || !m_store.hasFullDiskAccess()) {
        m_permission.show();
        return;
    }
    QQuickWindow &window = ensureWindow();
    hideOtherApplicationWindows(window);
    ApplicationWindows::activate(window);
}

QQuickWindow &ZavikMainWindowController::ensureWindow()
{
    if (m_window) return *m_window;
    // The page's first look at the folders is as fresh as the window.
    m_store.refreshFullDiskAccessStatus();
    m_window = ApplicationWindows::makeWindow({QString(), contentSize, minimumSize, false});
    ApplicationWindows::setContent(*m_window, m_engine, QStringLiteral("ContentView.qml"));
    return *m_window;
}

void ZavikMainWindowController::hideVisibleWindowsForBackgroundLaunch()
{
    // The main window is not spared, so a caller that wants a window on screen has to show it
    // after this.
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (!ApplicationWindows::isPanel(*window)) window->hide();
}

void ZavikMainWindowController::hideOtherApplicationWindows(const QWindow &keep)
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window != &keep && !ApplicationWindows::isPanel(*window) && ApplicationWindows::isNormalLevel(*window))
            window->hide();
}
