/*
 * Runs the edge sidebar from a polled pointer: a timer that re-arms itself compares the pointer
 * with the shapes from EdgeGeometry and writes the result into m_ui, whose change signals rebuild
 * the panel's regions. syncFromStore starts this off: when the store and the window system allow
 * it, it makes, places and shows the panel and begins the poll; otherwise it hides the panel and
 * resets the UI state. The dock side, open flag, detail cell and activity feed feed both the
 * regions and the hover test, which keeps the two in agreement. File drags open the sidebar
 * outside the poll, and the poll folds it again.
 */
#include "app/zavik_sidebar_controller.h"

#include "app/edge_geometry.h"
#include "app/sidebar_docking.h"
#include "app/window_cut.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

// Never the automatic clean-up from here: the sidebar only reads the Trash.
void refreshTrashRecordsOnly(ZavikStore &store)
{
    store.refreshTrashRecordsNow(false);
}

ZavikSidebarController::ZavikSidebarController() : ZavikSidebarController(ZavikSidebarDependencies{}) {}

ZavikSidebarController::ZavikSidebarController(ZavikSidebarDependencies dependencies, QObject *parent)
    : QObject(parent), m_dependencies(std::move(dependencies)),
      m_outsideClicks([this] { return m_dependencies.pointer().toPoint(); })
{
    // Without a store the timers stay null and nothing is connected, so code that uses a timer has
    // to check the store first, as syncFromStore and stop do.
    if (!m_dependencies.store) return;
    m_hoverTimer = m_dependencies.makeTimer();
    m_collapseTimer = m_dependencies.makeTimer();
    m_feedbackTimer = m_dependencies.makeTimer();
    m_placementTimer = m_dependencies.makeTimer();
    setUpActivity();
    // The regions follow what the views draw.
    for (const auto signal : {&ZavikSidebarUIState::isOpenChanged, &ZavikSidebarUIState::detailCellChanged,
                              &ZavikSidebarUIState::activityChanged})
        connect(&m_ui, signal, this, &ZavikSidebarController::updateInputRegion);
    // The side is kept in the store and not in m_ui, yet it mirrors the regions, so it needs its
    // own connection.
    connect(m_dependencies.store, &ZavikStore::sidebarDockSideChanged, this,
            &ZavikSidebarController::updateInputRegion);
}

ZavikSidebarController::~ZavikSidebarController() = default;

bool ZavikSidebarController::canShow() const
{
    ZavikStore *store = m_dependencies.store;
    // An empty std::function throws when called, so it is tested first and counts as no support.
    return store && store->sidebarEnabled() && store->hasCompletedPermissionOnboarding() &&
           m_dependencies.windowSystemSupportsSidebar && m_dependencies.windowSystemSupportsSidebar();
}

SidebarDockSide ZavikSidebarController::dockSide() const
{
    return m_dependencies.store ? m_dependencies.store->sidebarDockSide() : SidebarDockSide::right;
}

// May be called again at any time: an existing panel is reused and a running poll keeps its rate.
// When the sidebar may not show, the panel is hidden but kept, so the same window returns later.
void ZavikSidebarController::syncFromStore()
{
    if (!m_dependencies.store) return;
    if (!canShow()) {
        if (m_panel) m_panel->hide();
        stopHoverPolling();
        return;
    }
    ensurePanel();
    if (!m_panel) return;
    refreshPlacement();
    m_panel->setOverFullscreen(m_dependencies.store->sidebarOverFullscreen());
    m_panel->show();
    m_ui.setIsCutToShape(m_panel->cutsToPaintedRegion());
    updateInputRegion();
    if (m_isHoverPolling) return;
    // Starts fast, and the evaluation right after it drops to the slow rate if the pointer is far
    // away, or opens the sidebar without waiting for a tick if the pointer is already on the
    // notch.
    scheduleHoverTimer(true);
    evaluateHover();
}

void ZavikSidebarController::ensurePanel()
{
    if (m_panel || !m_dependencies.makePanel) return;
    m_panel = m_dependencies.makePanel(*this);
}

void ZavikSidebarController::stop()
{
    if (!m_dependencies.store) return;
    for (const QMetaObject::Connection &connection : std::as_const(m_screenObservers))
        disconnect(connection);
    m_screenObservers.clear();
    m_isScreenObserverInstalled = false;
    m_placementTimer->stop();
    // The timers are stopped but not destroyed, and the observer flag is cleared above, so a later
    // syncFromStore and observer installation work again.
    m_hoverTimer->stop();
    m_isHoverPolling = false;
    m_collapseTimer->stop();
    m_feedbackTimer->stop();
    m_ui.setActivity(std::nullopt);
    if (m_panel) m_panel->hide();
    m_panel.reset();
    // isGripDragging reads this value: left set, it would keep evaluateHover and refreshPlacement
    // returning early for the next panel.
    m_dragStartMouse.reset();
    m_dragStartFrame.reset();
}

void ZavikSidebarController::stopHoverPolling()
{
    m_hoverTimer->stop();
    m_isHoverPolling = false;
    m_collapseTimer->stop();
    m_ui.setIsOpen(false);
    m_ui.setDetailCell(std::nullopt);
    m_ui.setIsDropTargeted(false);
    m_ui.setActivity(std::nullopt);
}

void ZavikSidebarController::scheduleHoverTimer(bool fast)
{
    m_isHoverPolling = true;
    m_isHoverPollFast = fast;
    armHoverTimer();
}

// One tick at a time: each tick arms the next at the rate the tick left behind.
void ZavikSidebarController::armHoverTimer()
{
    m_hoverTimer->start(m_isHoverPollFast ? fastHoverPoll : slowHoverPoll, [this] {
        // Taken before evaluateHover, which may change the rate during this very tick.
        const bool wasSlow = !m_isHoverPollFast;
        evaluateHover();
        if (!m_isHoverPolling) return;
        // Some window managers stack new windows over unmanaged ones: the slow beat puts it back on top.
        if (wasSlow && m_panel && m_dependencies.store->sidebarOverFullscreen()) m_panel->raise();
        // A rate change inside evaluateHover has already armed the timer through
        // scheduleHoverTimer; arming again here is for ticks that kept their rate.
        if (!m_hoverTimer->isActive()) armHoverTimer();
    });
}

void ZavikSidebarController::adjustHoverPollRate(const QPointF &pointer, const QRectF &panelFrame)
{
    // With the panel's left edge at x = 1000 and a nearZone of 80, the fast rate begins at x =
    // 920. An open sidebar, a pending fold or a grip drag keeps it fast wherever the pointer is.
    const bool fast = m_ui.isOpen() || isCollapsePending() || isGripDragging() ||
                      panelFrame.adjusted(-nearZone, -nearZone, nearZone, nearZone).contains(pointer);
    if (m_isHoverPolling && fast != m_isHoverPollFast) scheduleHoverTimer(fast);
}

std::optional<QRectF> ZavikSidebarController::activityRect() const
{
    const std::optional<SidebarActivityFeed> feed = m_ui.activity();
    // The feed can still be set while the sidebar is open, for instance after a file drag opened
    // it; the card then has no rectangle and drops out of both regions.
    if (!feed || m_ui.isOpen()) return std::nullopt;
    return EdgeGeometry::activityRect(dockSide(), feed->rows);
}

namespace {

QRegion orbRegion(SidebarDockSide edge, bool isOpen, double r)
{
    // A centre of (30, 50) with r = 12 gives a 24 by 24 square at (18, 38); toAlignedRect rounds
    // fractions outwards.
    const QPointF orb = EdgeGeometry::orbCenter(edge, isOpen);
    return {QRectF(orb.x() - r, orb.y() - r, 2 * r, 2 * r).toAlignedRect(), QRegion::Ellipse};
}

} // namespace

std::optional<QRectF> ZavikSidebarController::detailCardRect() const
{
    const std::optional<ZavikSidebarDetailCell> cell = m_ui.detailCell();
    // The cell alone is not enough: folding clears the open flag before the cell, and the region
    // update runs between the two.
    if (!cell || !m_ui.isOpen()) return std::nullopt;
    return EdgeGeometry::detailCardRect(dockSide(), *cell);
}

// Takes the notch and the cards as whole rectangles, the same ones evaluateHover tests, so what
// takes a click and what counts as hovered differ by less than a pixel of rounding.
QRegion ZavikSidebarController::inputRegion() const
{
    const SidebarDockSide edge = dockSide();
    const bool isOpen = m_ui.isOpen();
    QRegion region(EdgeGeometry::notchRect(edge, isOpen).toAlignedRect());
    if (const std::optional<QRectF> card = detailCardRect()) region += card->toAlignedRect();
    region += orbRegion(edge, isOpen, EdgeGeometry::orbHitRadius);
    if (const std::optional<QRectF> activity = activityRect()) region += activity->toAlignedRect();
    return region;
}

QRegion ZavikSidebarController::paintedRegion() const
{
    const SidebarDockSide edge = dockSide();
    const bool isOpen = m_ui.isOpen();
    QRegion region = WindowCut::regionOf(EdgeGeometry::notchOutline(edge, isOpen));
    // Reading the cell here and the feed below without a check holds because each rectangle exists
    // only while its source is set.
    if (const std::optional<QRectF> card = detailCardRect())
        region += WindowCut::regionOf(
            EdgeGeometry::cardOutline(edge, *card, EdgeGeometry::detailCardTailOffset(*m_ui.detailCell())));
    // Its hit circle reaches past what it draws: only the disc shows.
    region += orbRegion(edge, isOpen, EdgeGeometry::orbDiscRadius);
    if (const std::optional<QRectF> activity = activityRect())
        region += WindowCut::regionOf(
            EdgeGeometry::cardOutline(edge, *activity, EdgeGeometry::activityTailOffset(edge, m_ui.activity()->rows)));
    return region;
}

void ZavikSidebarController::updateInputRegion()
{
    // The signals are connected in the constructor, before there is a panel; syncFromStore calls
    // this again once the panel exists.
    if (!m_panel) return;
    const QRegion input = inputRegion();
    m_panel->setInputRegion(input);
    // Kept within the input region: what shows and what takes the pointer stay one outline.
    if (m_panel->cutsToPaintedRegion()) m_panel->setPaintedRegion(paintedRegion() & input);
}

// The branches are in order of priority: orb, then notch or detail card, then activity card, then
// everywhere else. A point inside the orb's circle therefore does not open the sidebar even if it
// also lies on the notch.
void ZavikSidebarController::evaluateHover()
{
    ZavikStore *store = m_dependencies.store;
    if (!m_panel || !store || !store->sidebarEnabled()) return;
    const QPointF pointer = m_dependencies.pointer();
    const QRectF frame = m_panel->frame();
    if (isGripDragging()) {
        m_collapseTimer->stop();
        adjustHoverPollRate(pointer, frame);
        return;
    }
    // The shapes are in panel coordinates: a pointer at (1900, 500) over a panel at (1800, 300)
    // becomes (100, 200).
    const QPointF p = pointer - frame.topLeft();
    const SidebarDockSide edge = dockSide();
    // Read once, so the whole tick is judged against one shape even though a branch below may open
    // the sidebar.
    const bool isOpen = m_ui.isOpen();
    const QPointF orb = EdgeGeometry::orbCenter(edge, isOpen);
    const std::optional<QRectF> card = detailCardRect();
    const std::optional<QRectF> activity = activityRect();
    bool isOnActivity = false;
    if (std::hypot(p.x() - orb.x(), p.y() - orb.y()) < EdgeGeometry::orbHitRadius) {
        // The orb holds the sidebar as it is: it neither opens nor folds it.
        m_collapseTimer->stop();
    } else if (EdgeGeometry::notchRect(edge, isOpen).contains(p) || (card && card->contains(p))) {
        m_collapseTimer->stop();
        if (!isOpen) {
            // Clears the feed for good, so folding does not bring the card back. Opening by a file
            // drag keeps the feed instead.
            dismissActivity();
            m_ui.setIsOpen(true);
            refreshTrashReadout();
        }
    } else if (activity && activity->contains(p)) {
        m_collapseTimer->stop();
        isOnActivity = true;
    } else if (isOpen && !isCollapsePending()) {
        // Started once on leaving: restarting the 250 ms delay on each 30 ms tick would put the
        // fold off without end.
        scheduleCollapse();
    }
    // Told after the branches, so leaving the card in whatever direction starts its linger
    // countdown.
    trackActivityHover(isOnActivity);
    // Comes last because the rate depends on the open state and the pending fold set above.
    adjustHoverPollRate(pointer, frame);
}

void ZavikSidebarController::scheduleCollapse()
{
    // The callback does not look at the pointer again, so whatever should keep the sidebar open
    // has to stop this timer before it fires.
    m_collapseTimer->start(collapseDelay, [this] {
        m_ui.setIsOpen(false);
        m_ui.setDetailCell(std::nullopt);
    });
}

void ZavikSidebarController::handleDragStateChange(bool isTargeted)
{
    if (!m_dependencies.store) return;
    m_ui.setIsDropTargeted(isTargeted);
    // When the drag leaves, only the drop mark goes; the hover poll folds the sidebar once it
    // finds the pointer outside.
    if (!isTargeted) return;
    m_collapseTimer->stop();
    m_ui.setIsOpen(true);
    refreshTrashReadout();
}

bool ZavikSidebarController::handleDragEnter(const QList<QUrl> &urls)
{
    // A web link, or anything else that names no folder here, would be dropped for nothing: the sidebar
    // neither opens nor offers to take it.
    if (!m_dependencies.store || SidebarDropNormalizer::normalize(urls).isEmpty()) return false;
    handleDragStateChange(true);
    return true;
}

bool ZavikSidebarController::handleDrop(const QList<QUrl> &urls)
{
    ZavikStore *store = m_dependencies.store;
    if (!store) return false;
    const QList<QUrl> folders = SidebarDropNormalizer::normalize(urls);
    if (folders.isEmpty()) return false;
    // The count is what the whitelist gained (new or re-enabled entries), not what was dropped.
    const qsizetype before = store->folderWhitelist().size();
    store->addFolderWhitelist(folders);
    // With 4 entries before and 5 after a drop of two folders, one of them already listed, the
    // message says 1.
    const qlonglong added = store->folderWhitelist().size() - before;
    // A dropped file stands for its folder: say so, whatever else came with it.
    const bool tookContainingFolder = std::ranges::any_of(urls, [](const QUrl &url) {
        const std::optional<bool> folder =
            SidebarDropNormalizer::isDirectory(zavik::standardizedFileURL(url).toLocalFile());
        // An empty optional does not equal false, so a path whose kind is unknown is not taken for
        // a file.
        return url.isLocalFile() && folder == false;
    });
    const ZavikLanguage language = store->appLanguage();
    showFeedback(tookContainingFolder
                     ? ZavikLocalizer::phrase(QStringLiteral("已按所在文件夹加入"), language)
                     : ZavikLocalizer::phrase(QStringLiteral("已添加 %d 个白名单文件夹"), language, {added}));
    return true;
}

void ZavikSidebarController::showFeedback(const QString &message)
{
    m_ui.setFeedbackMessage(message);
    m_feedbackTimer->start(feedbackLifetime, [this] { m_ui.setFeedbackMessage(std::nullopt); });
}

void ZavikSidebarController::refreshVolumeUsage()
{
    if (!m_dependencies.readVolumeUsage) return;
    const std::optional<SidebarVolumeUsage> usage = m_dependencies.readVolumeUsage();
    // A failed or zero-sized reading leaves the last figures in place.
    if (!usage || usage->totalBytes <= 0) return;
    m_ui.setVolumeTotalBytes(usage->totalBytes);
    // Unknown free space is shown as the full total, that is, as nothing used.
    m_ui.setVolumeAvailableBytes(usage->availableBytes.value_or(usage->totalBytes));
}

void ZavikSidebarController::refreshTrashReadout()
{
    refreshVolumeUsage();
    const QDateTime now = m_dependencies.now();
    // Limits only the rescan; the volume figures are read each time. Openings at 0, 10 and 16
    // seconds rescan at 0 and 16, as a skipped one does not move the time stamp.
    if (m_lastTrashRefreshAt && m_lastTrashRefreshAt->secsTo(now) < trashRefreshSpacingSeconds) return;
    m_lastTrashRefreshAt = now;
    m_dependencies.refreshTrashRecords(*m_dependencies.store);
}

void ZavikSidebarController::openSettings()
{
    ZavikStore *store = m_dependencies.store;
    if (!store) return;
    // The request is a flag in the store, so it stands even when there is no showMainWindow to
    // call.
    store->setIsSettingsWindowPresented(true);
    if (m_dependencies.showMainWindow) m_dependencies.showMainWindow(AppSection::dashboard);
}

void ZavikSidebarController::installScreenParametersObserver()
{
    if (!m_dependencies.store || m_isScreenObserverInstalled) return;
    m_isScreenObserverInstalled = true;
    auto *app = qGuiApp;
    if (!app) return;
    // Placed on the next turn, once every signal of one change has arrived.
    const auto placeSoon = [this] {
        m_placementTimer->start(std::chrono::milliseconds(0), [this] { refreshPlacement(); });
    };
    const auto watchScreen = [this, placeSoon](QScreen *screen) {
        m_screenObservers.append(connect(screen, &QScreen::availableGeometryChanged, this, placeSoon));
    };
    // Covers the screens present now; later ones are watched through screenAdded.
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    m_screenObservers.append(connect(app, &QGuiApplication::screenAdded, this, [placeSoon, watchScreen](QScreen *s) {
        watchScreen(s);
        placeSoon();
    }));
    // A removed screen needs no disconnecting, since Qt drops a destroyed sender's connections;
    // stop may still pass the stale handle to disconnect.
    m_screenObservers.append(connect(app, &QGuiApplication::screenRemoved, this, placeSoon));
    m_screenObservers.append(connect(app, &QGuiApplication::primaryScreenChanged, this, placeSoon));
}
