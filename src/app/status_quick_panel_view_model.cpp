/*
 * Forwards the panel's wish to close to a handler, doing nothing when the handler is empty, and
 * announces each new session identity to bindings.
 */
#include "app/status_quick_panel_view_model.h"

StatusQuickPanelViewModel::StatusQuickPanelViewModel(CloseHandler closeHandler, QObject *parent)
    : QObject(parent), m_closeHandler(std::move(closeHandler))
{
}

void StatusQuickPanelViewModel::renewSessionID()
{
    m_sessionID = QUuid::createUuid();
    Q_EMIT sessionIDChanged();
}

void StatusQuickPanelViewModel::close(bool animated)
{
    if (m_closeHandler) m_closeHandler(animated);
}
