#include "app/status_quick_panel_controller.h"

#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcStatusItem, "cc.vessam.zavik.StatusItem")

namespace {

const QString toolTip = QStringLiteral("Zavik");

// Drawn in their own colours at the sizes trays ask for, so no icon engine plugin is needed.
QIcon renderedIcon(const QString &resource)
{
    QSvgRenderer renderer(resource);
    QIcon icon;
    if (!renderer.isValid()) return icon;
    for (const int side : {16, 18, 22, 24, 32, 36, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

TrayIconStyle trayIconStyle(const QString &currentDesktop)
{
    // A colon-separated list, most specific first ("ubuntu:GNOME").
    static const QStringList symbolicTrays{QStringLiteral("GNOME"), QStringLiteral("Unity"), QStringLiteral("Pantheon"),
                                           QStringLiteral("Budgie")};
    for (const QString &desktop : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (symbolicTrays.contains(desktop, Qt::CaseInsensitive)) return TrayIconStyle::symbolic;
    return TrayIconStyle::colour;
}

QString trayIconResource(TrayIconStyle style, bool isBlinkClosed)
{
    const QString name =
        style == TrayIconStyle::symbolic ? QStringLiteral("ZavikTraySymbolic") : QStringLiteral("ZavikTray");
    return QStringLiteral(":/zavik/status/%1%2.svg").arg(name, isBlinkClosed ? QStringLiteral("Blink") : QString());
}

StatusQuickPanelController::StatusQuickPanelController(StatusQuickPanelDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_blinkTimer(m_dependencies.makeTimer()),
      m_blinkReopenTimer(m_dependencies.makeTimer())
{
    Q_INIT_RESOURCE(status_item_icons);
}

StatusQuickPanelController::~StatusQuickPanelController() = default;

void StatusQuickPanelController::syncStatusItemVisibility()
{
    if (!m_dependencies.store->keepMenuBarItemVisible()) {
        removeStatusItem();
        return;
    }
    if (!m_statusItem) createStatusItem();
}

void StatusQuickPanelController::createStatusItem()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcStatusItem, "The desktop shows no system tray; start zavik again to open its window");
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    m_statusItem->setContextMenu(&contextMenu());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, &StatusQuickPanelController::handleStatusItemClick);
    refreshStatusButtonIcon();
    m_statusItem->show();
}

void StatusQuickPanelController::removeStatusItem()
{
    m_statusItem.reset();
    m_statusIconCache.clear();
}

void StatusQuickPanelController::installAutomationStateObserver()
{
    if (m_automationStateObserver) return;
    // Delivered on a later turn, as the state change may be in the middle of its own work.
    m_automationStateObserver = connect(m_dependencies.store, &ZavikStore::isBackgroundAutomationRunningChanged, this,
                                        &StatusQuickPanelController::restartBlinkTimer, Qt::QueuedConnection);
}

void StatusQuickPanelController::restartBlinkTimer()
{
    m_blinkTimer->stop();
    m_blinkReopenTimer->stop();
    m_isStatusIconBlinkClosed = false;
    refreshStatusButtonIcon();
    if (m_dependencies.store->isBackgroundAutomationRunning()) scheduleBlink();
}

void StatusQuickPanelController::scheduleBlink()
{
    m_blinkTimer->start(blinkInterval, [this] {
        blinkStatusIcon();
        scheduleBlink();
    });
}

void StatusQuickPanelController::blinkStatusIcon()
{
    m_isStatusIconBlinkClosed = true;
    refreshStatusButtonIcon();
    m_blinkReopenTimer->start(blinkClosedDuration, [this] {
        m_isStatusIconBlinkClosed = false;
        refreshStatusButtonIcon();
    });
}

void StatusQuickPanelController::stop()
{
    m_blinkTimer->stop();
    m_blinkReopenTimer->stop();
    disconnect(m_automationStateObserver);
    m_automationStateObserver = {};
    removeStatusItem();
}

void StatusQuickPanelController::refreshStatusButtonIcon()
{
    if (!m_statusItem) return;
    // Swapping only changed images keeps a blink from redrawing the tray twice.
    const QIcon icon = statusIcon(m_isStatusIconBlinkClosed);
    if (icon.cacheKey() != m_statusItem->icon().cacheKey()) m_statusItem->setIcon(icon);
    if (m_statusItem->toolTip() != toolTip) m_statusItem->setToolTip(toolTip);
}

QIcon StatusQuickPanelController::statusIcon(bool isClosed)
{
    if (const auto cached = m_statusIconCache.constFind(isClosed); cached != m_statusIconCache.cend()) return *cached;
    const QIcon icon = renderedIcon(trayIconResource(trayIconStyle(m_dependencies.currentDesktop), isClosed));
    m_statusIconCache.insert(isClosed, icon);
    return icon;
}

void StatusQuickPanelController::handleStatusItemClick(QSystemTrayIcon::ActivationReason reason)
{
    // The context menu opens by itself on a right click; the other buttons open the panel.
    if (reason == QSystemTrayIcon::Context) return;
    m_dependencies.openPanel();
}

QMenu &StatusQuickPanelController::contextMenu()
{
    if (m_contextMenu) return *m_contextMenu;
    m_contextMenu = std::make_unique<QMenu>();
    m_openAction = m_contextMenu->addAction(QString(), this, [this] { m_dependencies.openMainWindow(); });
    m_checkUpdatesAction = m_contextMenu->addAction(QString(), this, [this] { m_dependencies.checkForUpdates(); });
    m_contextMenu->addSeparator();
    m_quitAction = m_contextMenu->addAction(QString(), this, [this] {
        m_dependencies.store->prepareForUserRequestedQuit();
        m_dependencies.quit();
    });
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_contextMenu.get(), &QMenu::aboutToShow, this, &StatusQuickPanelController::updateContextMenu);
    updateContextMenu();
    return *m_contextMenu;
}

void StatusQuickPanelController::updateContextMenu()
{
    const ZavikLanguage language = m_dependencies.store->appLanguage();
    m_openAction->setText(ZavikLocalizer::text(ZavikLocalizationKey::openZavik, language));
    m_checkUpdatesAction->setText(ZavikLocalizer::phrase(QStringLiteral("检查更新..."), language));
    m_checkUpdatesAction->setEnabled(!m_dependencies.isBackgroundAgentLaunch && m_dependencies.canCheckForUpdates());
    m_quitAction->setText(ZavikLocalizer::phrase(QStringLiteral("退出 Zavik"), language));
}
