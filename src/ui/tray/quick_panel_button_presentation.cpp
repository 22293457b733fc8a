/*
 * Decides whether a button to the quick panel is shown, what it reads, and what pressing it does.
 * Text and icon are computed on reading from the store's current state through quickPanelHeader,
 * so the store's signals merely have the view read again.
 */
#include "ui/tray/quick_panel_button_presentation.h"

#include "ui/shell/desktop_tray.h"
#include "ui/tray/quick_panel_presentation.h"
#include "ui/tray/quick_panel_window_calls.h"

QuickPanelButtonPresentation::QuickPanelButtonPresentation(QObject *parent) : QObject(parent) {}

void QuickPanelButtonPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store)
        for (const auto signal : {&ZavikStore::isBackgroundAutomationRunningChanged, &ZavikStore::appLanguageChanged})
            connect(m_store, signal, this, &QuickPanelButtonPresentation::changed);
    Q_EMIT changed();
}

bool QuickPanelButtonPresentation::isShown() const
{
    return !DesktopTray::isShown() && bool(QuickPanelWindowCalls::program().showQuickPanelBelow);
}

QString QuickPanelButtonPresentation::text() const
{
    return header().text;
}

QString QuickPanelButtonPresentation::systemImage() const
{
    return header().systemImage;
}

QuickPanelHeader QuickPanelButtonPresentation::header() const
{
    // Without a store the button reads as stopped, in the system language.
    return quickPanelHeader(m_store && m_store->isBackgroundAutomationRunning(),
                            m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void QuickPanelButtonPresentation::open(const QRectF &buttonOnScreen)
{
    // The repeated check also ensures that the call is set before it is invoked. toAlignedRect
    // rounds outwards, so the integer rectangle covers the whole button.
    if (isShown()) QuickPanelWindowCalls::program().showQuickPanelBelow(buttonOnScreen.toAlignedRect());
}
