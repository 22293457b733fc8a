/*
 * Runs a tray icon and the frameless quick panel that opens beside it. Icon clicks and the main
 * window's toggle lead to openPanel, which builds a view model and a window, places it and fades
 * it in. Escape, lost focus, outside presses, the view model and the icon all lead to close, which
 * takes the panel out of sight first and destroys it in a later step. That step compares its own
 * window with m_panelWindow, so a panel opened in between keeps its state. The blink timers only
 * flip one flag and then refresh the icon from it.
 */
#include "app/status_quick_panel_controller.h"

#include "app/application_windows.h"
#include "app/window_cut.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"
#include "app/status_quick_panel_view_model.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QPropertyAnimation>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSvgRenderer>

#include <cmath>

Q_LOGGING_CATEGORY(lcStatusItem, "cc.vessam.zavik.StatusItem")

namespace {

const QString toolTip = QStringLiteral("Zavik");

// Drawn in their own colours at the sizes trays ask for, so no icon engine plugin is needed.
QIcon renderedIcon(const QString &resource)
{
    QSvgRenderer renderer(resource);
    QIcon icon;
    // A resource that cannot be read gives a null icon, which callers receive like any other.
    if (!renderer.isValid()) return icon;
    for (const int side : {16, 18, 22, 24, 32, 36, 48, 64}) {
        QPixmap pixmap(side, side);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // Ending the painter finishes the drawing and releases the pixmap before the icon shares
        // its data.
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
    // Any entry may match, not only the first: "ubuntu:GNOME" misses on "ubuntu" and matches on
    // "GNOME". An empty string has no parts and falls through to colour.
    for (const QString &desktop : currentDesktop.split(u':', Qt::SkipEmptyParts))
        if (symbolicTrays.contains(desktop, Qt::CaseInsensitive)) return TrayIconStyle::symbolic;
    return TrayIconStyle::colour;
}

QString trayIconResource(TrayIconStyle style, bool isBlinkClosed)
{
    const QString name =
        style == TrayIconStyle::symbolic ? QStringLiteral("ZavikTraySymbolic") : QStringLiteral("ZavikTray");
    // A symbolic icon gives ":/zavik/status/ZavikTraySymbolicBlink.svg" while closed and the same
    // name without "Blink" while open.
    return QStringLiteral(":/zavik/status/%1%2.svg").arg(name, isBlinkClosed ? QStringLiteral("Blink") : QString());
}

// The timers and the click monitor are built from m_dependencies, not from the parameter, which
// has been moved from by then. This relies on m_dependencies being declared before them in the
// class.
StatusQuickPanelController::StatusQuickPanelController(StatusQuickPanelDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)), m_blinkTimer(m_dependencies.makeTimer()),
      m_blinkReopenTimer(m_dependencies.makeTimer()), m_outsideClicks(m_dependencies.pointer)
{
    connect(&m_outsideClicks, &OutsideClickMonitor::pressedOutside, this, &StatusQuickPanelController::dismiss);
    // Resources linked in from a static library do not register themselves, so this must come
    // before the first icon is rendered.
    Q_INIT_RESOURCE(status_item_icons);
}

StatusQuickPanelController::~StatusQuickPanelController()
{
    // The window has no parent, so no object tree frees it. The QPointer is null if the window is
    // already gone, and deleting null does nothing.
    delete m_panelWindow;
}

void StatusQuickPanelController::syncStatusItemVisibility()
{
    if (!m_dependencies.store->keepMenuBarItemVisible()) {
        // This also closes a panel that was opened through toggleBelow, as removeStatusItem closes
        // whichever panel is up.
        removeStatusItem();
        return;
    }
    if (!m_statusItem) createStatusItem();
}

void StatusQuickPanelController::createStatusItem()
{
    // Only logged, and the item is still created: a shown QSystemTrayIcon adds itself when a tray
    // appears later.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcStatusItem, "The desktop shows no system tray; the main window opens the quick panel instead");
    m_statusItem = std::make_unique<QSystemTrayIcon>();
    // The item does not own the menu, so the menu survives removeStatusItem and serves the next
    // item too.
    m_statusItem->setContextMenu(&contextMenu());
    connect(m_statusItem.get(), &QSystemTrayIcon::activated, this, &StatusQuickPanelController::handleStatusItemClick);
    // The refresh returns early without m_statusItem, so it follows the assignment; it precedes
    // show() because Qt warns about a visible item without an icon.
    refreshStatusButtonIcon();
    m_statusItem->show();
}

void StatusQuickPanelController::removeStatusItem()
{
    close(false);
    m_statusItem.reset();
    m_statusIconCache.clear();
}

void StatusQuickPanelController::installAutomationStateObserver()
{
    // A second connection would restart the blink twice for each state change.
    if (m_automationStateObserver) return;
    // Delivered on a later turn, as the state change may be in the middle of its own work.
    m_automationStateObserver = connect(m_dependencies.store, &ZavikStore::isBackgroundAutomationRunningChanged, this,
                                        &StatusQuickPanelController::restartBlinkTimer, Qt::QueuedConnection);
}

void StatusQuickPanelController::restartBlinkTimer()
{
    // Both timers stop and the flag resets before the state is asked, so automation ending in
    // mid-blink cannot leave the closed icon standing.
    m_blinkTimer->stop();
    m_blinkReopenTimer->stop();
    m_isStatusIconBlinkClosed = false;
    refreshStatusButtonIcon();
    if (m_dependencies.store->isBackgroundAutomationRunning()) scheduleBlink();
}

void StatusQuickPanelController::scheduleBlink()
{
    // Each tick arms the next one. Counted from a restart, the icon closes at about 3400 ms,
    // reopens at 3560 ms and closes again at 6800 ms.
    m_blinkTimer->start(blinkInterval, [this] {
        blinkStatusIcon();
        scheduleBlink();
    });
}

void StatusQuickPanelController::blinkStatusIcon()
{
    m_isStatusIconBlinkClosed = true;
    refreshStatusButtonIcon();
    // Reopening needs its own timer, because scheduleBlink arms m_blinkTimer for the next blink as
    // soon as this method returns.
    m_blinkReopenTimer->start(blinkClosedDuration, [this] {
        m_isStatusIconBlinkClosed = false;
        refreshStatusButtonIcon();
    });
}

void StatusQuickPanelController::stop()
{
    close(false);
    m_blinkTimer->stop();
    m_blinkReopenTimer->stop();
    disconnect(m_automationStateObserver);
    // Emptied along with the disconnect, so that installAutomationStateObserver can connect again
    // after a stop.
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

// Copies of a cached icon share one cacheKey, which refreshStatusButtonIcon compares. Without the
// cache each rendering would have a new key and count as a change. The cache holds at most two
// icons, open and closed.
QIcon StatusQuickPanelController::statusIcon(bool isClosed)
{
    if (const auto cached = m_statusIconCache.constFind(isClosed); cached != m_statusIconCache.cend()) return *cached;
    const QIcon icon = renderedIcon(trayIconResource(trayIconStyle(m_dependencies.currentDesktop), isClosed));
    m_statusIconCache.insert(isClosed, icon);
    return icon;
}

void StatusQuickPanelController::handleStatusItemClick(QSystemTrayIcon::ActivationReason reason)
{
    // The menu opens by itself on a right click (Qt or the tray shows it); the panel makes way at once.
    if (reason == QSystemTrayIcon::Context) {
        close(false);
        return;
    }
    // Every reason other than Context toggles the panel, a middle click included.
    if (isPanelShown()) {
        close(true);
        return;
    }
    if (!isReopenGuarded()) show();
}

void StatusQuickPanelController::show()
{
    if (!m_dependencies.store->keepMenuBarItemVisible()) return;
    if (!m_statusItem) createStatusItem();
    // XEmbed trays tell where the icon is; StatusNotifier hosts tell nothing, but the pointer is on the icon.
    const QRect icon = m_statusItem->geometry();
    // Without a geometry the pointer only places the panel. The icon rectangle stays empty and
    // contains no point, so a press there counts as outside.
    openPanel(icon.isValid() ? icon : QRect(m_dependencies.pointer(), QSize(1, 1)), icon.isValid() ? icon : QRect());
}

void StatusQuickPanelController::toggleBelow(QRect anchor)
{
    if (isPanelShown())
        close(true);
    else if (!isReopenGuarded())
        openPanel(anchor, anchor);
}

bool StatusQuickPanelController::isPanelShown() const
{
    // Still true during a fade-out, since the window stays visible until the finish step in close
    // runs.
    return m_panelWindow && m_panelWindow->isVisible();
}

// Blocks opening for 300 ms after dismiss, the limit included. A click 50 ms after it finds the
// panel still fading and goes to close; one at 200 ms finds it hidden and is dropped; one at 400
// ms opens it. Before the first dismissal the time is invalid and nothing is blocked.
bool StatusQuickPanelController::isReopenGuarded() const
{
    return m_lastDismissedAt.isValid() &&
           m_lastDismissedAt.msecsTo(m_dependencies.now()) <= qint64(reopenGuard.count());
}

void StatusQuickPanelController::openPanel(QRect anchor, QRect iconGeometry)
{
    if (!m_dependencies.engine) return;
    // A panel still up goes at once; its own pending end then finds it replaced and spares the new one.
    if (m_panelWindow) close(false);
    // close(false) only queues its cleanup, and once m_panelWindow names the new window that
    // cleanup deletes just the old window. The old view model therefore has to be dropped here.
    dropViewModel();
    const QPointer<StatusQuickPanelController> self(this);
    auto *viewModel = new StatusQuickPanelViewModel(
        [self](bool animated) {
            // The QPointer turns a call that arrives after the controller's destruction into a
            // no-op.
            if (self) self->close(animated);
        },
        this);
    auto *window = new QQuickWindow;
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ApplicationWindows::makeSeeThrough(*window);
    ApplicationWindows::markAsPanel(*window);
    // Where its see-through corners would show black, the window is cut to the card's outline.
    const bool cut = WindowCut::isNeeded();
    QQuickItem *content = ApplicationWindows::setContent(
        *window, *m_dependencies.engine, QStringLiteral("ZavikMenuBarPanel.qml"),
        {{QStringLiteral("viewModel"), QVariant::fromValue(viewModel)}, {QStringLiteral("isCutToShape"), cut}});
    // m_panelWindow has not been reassigned yet, so deleting the two locals undoes this opening,
    // and an older panel on its way out still finds itself there. The window goes first, while the
    // view model handed to its content still exists.
    if (!content) {
        delete window;
        delete viewModel;
        return;
    }
    m_viewModel = viewModel;
    m_panelWindow = window;
    m_iconGeometry = iconGeometry;
    // An anchor centred off every screen falls back to the primary one; with no screen at all,
    // position gets no area and does not clamp.
    const QScreen *screen = QGuiApplication::screenAt(anchor.center());
    if (!screen) screen = QGuiApplication::primaryScreen();
    const std::optional<QRect> area = screen ? std::optional<QRect>(screen->availableGeometry()) : std::nullopt;
    const qreal cornerRadius = content->property("cornerRadius").toReal();
    // The panel follows its content's height: a rule pinned while it is open adds a section.
    const auto fit = [window, content, anchor, area, cut, cornerRadius] {
        // Rounding up keeps the last partial pixel of content: 280.4 by 410.2 becomes 281 by 411,
        // and the width is then raised to 306.
        const QSize size(std::max(int(std::ceil(content->implicitWidth())), minimumPanelWidth),
                         int(std::ceil(content->implicitHeight())));
        window->resize(size);
        // Placed again at each height change, because a panel above its anchor must move up as it
        // grows. With the anchor's top at 1050, a height of 400 gives y = 644 and a height of 460
        // gives y = 584.
        window->setPosition(position(size, anchor, area));
        WindowCut::cutToRoundedCard(*window, size, cornerRadius, cut);
    };
    fit();
    // The window is the context object, so the connection ends with it. The lambda holds copies,
    // as it runs after this method has returned.
    connect(content, &QQuickItem::implicitHeightChanged, window, fit);
    // Installed before the window is activated, so that the first activeChanged is seen and
    // m_panelHadFocus gets set.
    installDismissalMonitors(*window);
    ApplicationWindows::leaveOffTaskbars(*window);
    // Transparent before it is activated, or the panel would flash at full opacity ahead of the
    // fade.
    window->setOpacity(0);
    ApplicationWindows::activate(*window);
    fade(*window, 1, fadeInDuration);
}

void StatusQuickPanelController::fade(QQuickWindow &panel, qreal to, std::chrono::milliseconds duration)
{
    // Two running animations would fight over the opacity. No start value is set, so a close
    // during the fade-in continues from the opacity reached so far.
    if (m_fadeAnimation) m_fadeAnimation->stop();
    // Without a compositor the window shows or goes at once; the opacity is only a look.
    auto *animation = new QPropertyAnimation(&panel, "opacity", &panel);
    animation->setDuration(int(duration.count()));
    animation->setEndValue(to);
    animation->setEasingCurve(to > panel.opacity() ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_fadeAnimation = animation;
}

void StatusQuickPanelController::close(bool animated)
{
    if (!m_panelWindow) {
        cleanupAfterClose();
        return;
    }
    // Removed before the window hides, since the focus lost by hiding would otherwise call dismiss
    // and start another close.
    removeDismissalMonitors();
    const QPointer<QQuickWindow> panel = m_panelWindow;
    // The panel's end, once it is out of sight: a panel replaced meanwhile still goes, but the new one's
    // state is left alone.
    const auto finish = [this, panel] {
        // Several closes may be pending for one panel; a later one can find it already deleted.
        if (!panel) return;
        panel->close();
        if (panel == m_panelWindow)
            cleanupAfterClose();
        else
            panel->deleteLater();
    };
    if (animated && panel->isVisible()) {
        fade(*panel, 0, fadeOutDuration);
        // Spent timers are swept at the next fade-out and not in finish, which runs inside a
        // timer's own callback and would destroy that timer under itself.
        std::erase_if(m_fadeOutTimers, [](const std::unique_ptr<StoreTimer> &timer) { return !timer->isActive(); });
        m_fadeOutTimers.push_back(m_dependencies.makeTimer());
        // The end hangs on a timer and not on the animation, which a later fade may stop early.
        m_fadeOutTimers.back()->start(fadeOutDuration, finish);
        return;
    }
    panel->hide();
    // Hidden at once but finished on a later turn, as the request may come from the panel's own
    // content or event handling, still on the call stack.
    QMetaObject::invokeMethod(this, finish, Qt::QueuedConnection);
}

void StatusQuickPanelController::dropViewModel()
{
    // Whatever still holds it sees another session from now on.
    if (m_viewModel) {
        m_viewModel->renewSessionID();
        // Deferred because the view model's own close call may be what led here.
        m_viewModel->deleteLater();
    }
    m_viewModel = nullptr;
}

void StatusQuickPanelController::cleanupAfterClose()
{
    dropViewModel();
    if (m_panelWindow) m_panelWindow->deleteLater();
    m_panelWindow = nullptr;
    removeDismissalMonitors();
}

void StatusQuickPanelController::dismiss()
{
    if (!isPanelShown()) return;
    // Stamped only here, so a close by Escape or by the icon does not hold back the next click.
    m_lastDismissedAt = m_dependencies.now();
    close(true);
}

void StatusQuickPanelController::installDismissalMonitors(QQuickWindow &panel)
{
    removeDismissalMonitors();
    panel.installEventFilter(this);
    // A new panel starts out inactive. Losing focus counts only after it once had it, so a panel
    // that is never given focus is not dismissed this way.
    m_panelHadFocus = false;
    m_focusConnection = connect(&panel, &QWindow::activeChanged, this, [this, window = &panel] {
        if (window->isActive())
            m_panelHadFocus = true;
        else if (m_panelHadFocus)
            dismiss();
    });
    // Wayland shows no presses elsewhere; Escape, the focus, the rows and the icon still close the panel.
    m_outsideClicks.watch([this, window = QPointer<QQuickWindow>(&panel)](QPoint point) {
        // True keeps the panel open. The icon counts as inside because its click toggles the panel
        // by itself.
        return (window && window->geometry().contains(point)) || m_iconGeometry.contains(point);
    });
}

void StatusQuickPanelController::removeDismissalMonitors()
{
    if (m_panelWindow) m_panelWindow->removeEventFilter(this);
    // May run with nothing installed, as disconnecting an empty connection does nothing.
    disconnect(m_focusConnection);
    m_focusConnection = {};
    m_outsideClicks.stop();
}

bool StatusQuickPanelController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_panelWindow && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close(true);
        // Consumed here, so the panel's content does not see this Escape press.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// A 306 by 400 panel, a 24 by 24 anchor at (1800, 0) and a 1920 by 1080 area: the centre 1812
// gives x = 1659, the right margin lowers it to 1606, and y is 0 + 24 + 6 = 30. With the anchor at
// y = 1056 its middle, 1068, is past 540, so y becomes 1056 - 6 - 400 = 650.
QPoint StatusQuickPanelController::position(QSize panelSize, QRect anchor, std::optional<QRect> availableGeometry)
{
    const double centreX = anchor.x() + anchor.width() / 2.0;
    double x = centreX - panelSize.width() / 2.0;
    const double below = anchor.y() + anchor.height() + anchorGap;
    double y = below;
    if (availableGeometry) {
        const QRect &area = *availableGeometry;
        x = std::max(x, double(area.x() + screenMargin));
        x = std::min(x, double(area.x() + area.width() - panelSize.width() - screenMargin));
        // Linux panels sit at the top or the bottom edge: the panel opens away from the edge its anchor is on.
        const double anchorMiddle = anchor.y() + anchor.height() / 2.0;
        if (anchorMiddle >= area.y() + area.height() / 2.0) y = anchor.y() - anchorGap - panelSize.height();
    }
    return QPoint(int(std::lround(x)), int(std::lround(y)));
}

QMenu &StatusQuickPanelController::contextMenu()
{
    if (m_contextMenu) return *m_contextMenu;
    m_contextMenu = std::make_unique<QMenu>();
    m_openAction = m_contextMenu->addAction(QString(), this, [this] { m_dependencies.openMainWindow(); });
    m_checkUpdatesAction = m_contextMenu->addAction(QString(), this, [this] { m_dependencies.checkForUpdates(); });
    m_contextMenu->addSeparator();
    m_quitAction = m_contextMenu->addAction(QString(), this, [this] { m_dependencies.quit(); });
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_contextMenu.get(), &QMenu::aboutToShow, this, &StatusQuickPanelController::updateContextMenu);
    // StatusNotifier hosts show the exported menu without a Context activation reaching us.
    connect(m_contextMenu.get(), &QMenu::aboutToShow, this, [this] { close(false); });
    // The actions are created without text, so they are filled before the menu is first handed
    // out; aboutToShow repeats this for later changes.
    updateContextMenu();
    return *m_contextMenu;
}

void StatusQuickPanelController::updateContextMenu()
{
    const ZavikLanguage language = m_dependencies.store->appLanguage();
    m_openAction->setText(ZavikLocalizer::text(ZavikLocalizationKey::openZavik, language));
    m_checkUpdatesAction->setText(ZavikLocalizer::phrase(QStringLiteral("检查更新..."), language));
    // In a background agent launch the entry stays disabled and canCheckForUpdates is not asked.
    m_checkUpdatesAction->setEnabled(!m_dependencies.isBackgroundAgentLaunch && m_dependencies.canCheckForUpdates());
    m_quitAction->setText(ZavikLocalizer::phrase(QStringLiteral("退出 Zavik"), language));
}
