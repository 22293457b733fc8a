/*
 * Shows the operation history in a window that is built on first use and reused afterwards. The
 * tab and filter travel through the store, which is set before the window exists, so later calls
 * change what is shown without rebuilding the content.
 */
#include "app/zavik_history_panel_controller.h"

#include "app/application_windows.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QQuickItem>

ZavikHistoryPanelController::ZavikHistoryPanelController(ZavikStore &store, QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_store(store), m_engine(engine)
{
}

ZavikHistoryPanelController::~ZavikHistoryPanelController()
{
    delete m_window;
}

void ZavikHistoryPanelController::show(OperationHistoryFilter filter)
{
    m_store.setStatusDashboardTab(StatusDashboardTab::history);
    m_store.setHistoryFilter(filter);
    if (!m_window) {
        const QString title = ZavikLocalizer::phrase(QStringLiteral("日志面板"), m_store.appLanguage());
        m_window = ApplicationWindows::makeWindow({title, preferredSize, minimumSize, true});
        ApplicationWindows::setContent(*m_window, m_engine, QStringLiteral("HistoryPanelContent.qml"));
    }
    ApplicationWindows::activate(*m_window);
    QMetaObject::invokeMethod(
        this,
        [window = m_window] {
            // The lambda holds its own QPointer, which turns null if the window is destroyed
            // before the queued call runs.
            if (!window) return;
            ApplicationWindows::activate(*window);
            // Focus on the content item itself means nothing inside it is focused, so there is
            // nothing to clear.
            if (QQuickItem *focused = window->activeFocusItem(); focused && focused != window->contentItem())
                focused->setFocus(false);
        },
        Qt::QueuedConnection);
}
