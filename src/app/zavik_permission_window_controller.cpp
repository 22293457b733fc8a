/*
 * Runs the onboarding window and hands over to the main window once it is completed. Each show
 * refreshes the access status, replaces the content and hides the other plain windows; the
 * content's continue signal then leads to completeOnboarding, which updates the store before
 * anything else reacts.
 */
#include "app/zavik_permission_window_controller.h"

#include "app/application_windows.h"
#include "app/zavik_main_window_controller.h"
#include "app/zavik_sidebar_controller.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QQuickItem>

ZavikPermissionWindowController::ZavikPermissionWindowController(ZavikStore &store, QQmlEngine &engine,
                                                                 ZavikSidebarController &sidebar, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine), m_sidebar(sidebar)
{
}

ZavikPermissionWindowController::~ZavikPermissionWindowController()
{
    delete m_window;
}

QString ZavikPermissionWindowController::initialStep(const ZavikStore &store)
{
    return store.hasCompletedPermissionOnboarding() ? QStringLiteral("permission") : QStringLiteral("welcome");
}

void ZavikPermissionWindowController::show()
{
    m_store.refreshFullDiskAccessStatus();
    if (!m_window) {
        // The title is fixed in the language of the moment the window is first built.
        const QString title = ZavikLocalizer::phrase(QStringLiteral("欢迎使用 Zavik"), m_store.appLanguage());
        m_window = ApplicationWindows::makeWindow({title, contentSize, QSize(), false});
    }
    // The window is reused but its content is not, so the step is worked out again from the store
    // on each show.
    QQuickItem *content = ApplicationWindows::setContent(
        *m_window, m_engine, QStringLiteral("PermissionWindowContent.qml"),
        {{QStringLiteral("step"), initialStep(m_store)}});
    // The onboarding checks access again through the store itself.
    if (content) connect(content, SIGNAL(continueRequested()), this, SLOT(completeOnboarding()));
    // This window may be among those hidden, so the activation has to come afterwards.
    ZavikMainWindowController::hideVisibleWindowsForBackgroundLaunch();
    ApplicationWindows::activate(*m_window);
}

// Completion is stored first because the main window's gate reads it. If folder access is still
// missing, the gate calls show() here again, and the content then starts at `permission` instead
// of `welcome`.
void ZavikPermissionWindowController::completeOnboarding()
{
    m_store.completePermissionOnboarding();
    if (m_window) m_window->hide();
    m_sidebar.syncFromStore();
    // Calling an empty std::function would throw, so without a callback the onboarding just
    // closes.
    if (m_showMainWindow) m_showMainWindow();
}
