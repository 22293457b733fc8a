#pragma once

#include "app/edge_geometry.h"
#include "app/outside_click_monitor.h"
#include "app/program_shared.h"
#include "app/sidebar_panel.h"
#include "app/sidebar_screens.h"
#include "app/zavik_sidebar_ui_state.h"
#include "model/observable_cases.h"
#include "model/operation_log.h"
#include "store/store_timer.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QRegion>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ZavikSidebarController;
class ZavikStore;

// The home folder's volume: total and available bytes.
struct SidebarVolumeUsage {
    qint64 totalBytes = 0;
    std::optional<qint64> availableBytes;
};

void refreshTrashRecordsOnly(ZavikStore &store);

// What the sidebar acts on besides the store; the program hands in the window system, tests stand-ins.
struct ZavikSidebarDependencies {
    ZavikStore *store = nullptr;
    StoreTimerFactory makeTimer = &StoreTimer::make;
    std::function<QDateTime()> now = &QDateTime::currentDateTimeUtc;
    // The pointer in global coordinates.
    std::function<QPointF()> pointer;
    std::function<SidebarScreenList()> screens = &SidebarScreenList::current;
    // Whether the window system lets a window place, raise and stick itself (X11).
    std::function<bool()> windowSystemSupportsSidebar;
    // Builds the window around the controller and its UI state.
    std::function<std::unique_ptr<SidebarPanel>(ZavikSidebarController &)> makePanel;
    std::function<std::optional<SidebarVolumeUsage>()> readVolumeUsage;
    // A Trash rescan that never runs the automatic clean-up.
    std::function<void(ZavikStore &)> refreshTrashRecords = &refreshTrashRecordsOnly;
    // The main window at a page, for the settings the orb opens.
    std::function<void(AppSection)> showMainWindow;
    // Launched with "--preview-sidebar-activity": a sample activity card that never goes away by itself.
    bool previewsActivity = false;
};

// The edge sidebar: its panel window, the UI state its views read, the hover poll that opens and folds it,
// drops into the folder whitelist, its place on the screens and the drag that moves it. Built without a
// store it does nothing (the launch sequence is checked against stand-ins derived from it).
class ZavikSidebarController : public QObject, public ProgramShared<ZavikSidebarController> {
    Q_OBJECT
    Q_PROPERTY(ZavikSidebarUIState *ui READ ui CONSTANT)

public:
    static constexpr QSizeF panelSize = EdgeGeometry::panelSize;
    static constexpr std::chrono::milliseconds fastHoverPoll{30};
    static constexpr std::chrono::milliseconds slowHoverPoll{200};
    static constexpr double nearZone = 80;
    static constexpr std::chrono::milliseconds collapseDelay{250};
    static constexpr std::chrono::milliseconds feedbackLifetime{2400};
    static constexpr qint64 trashRefreshSpacingSeconds = 15;
    static constexpr std::chrono::milliseconds activityLifetime{6500};
    static constexpr std::chrono::milliseconds activityLingerAfterHover{3000};
    static constexpr std::chrono::milliseconds activityPreviewDelay{650};

    ZavikSidebarController();
    explicit ZavikSidebarController(ZavikSidebarDependencies dependencies, QObject *parent = nullptr);
    ~ZavikSidebarController() override;

    // Places the sidebar again whenever the screens change; installs once.
    virtual void installScreenParametersObserver();
    // Shows or hides the sidebar as the store says (enabled and onboarding completed), places it and starts
    // the hover poll.
    virtual void syncFromStore();
    // Under "--preview-sidebar-activity", shows a sample activity feed.
    virtual void presentActivityPreviewIfRequested();
    // Folds completed background logs into the activity feed and shows it.
    virtual void present(const QList<OperationLog> &newLogs);
    // The termination path: observers, polling and pending work end, the panel goes.
    virtual void stop();

    ZavikSidebarUIState *ui() { return &m_ui; }
    SidebarPanel *panel() const { return m_panel.get(); }
    bool isHoverPolling() const { return m_isHoverPolling; }
    bool isHoverPollFast() const { return m_isHoverPollFast; }
    bool isCollapsePending() const { return m_collapseTimer && m_collapseTimer->isActive(); }

    // The interactive regions in the panel's own coordinates: notch, detail card, orb and activity card.
    QRegion inputRegion() const;
    // What the window draws: the notch's and the cards' shapes, the orb.
    QRegion paintedRegion() const;
    std::optional<QRectF> activityRect() const;
    // The open sidebar's detail card, when a cell is hovered.
    std::optional<QRectF> detailCardRect() const;

    // One poll tick: opens on the notch, folds a quarter second after the pointer left every region.
    void evaluateHover();

    // Placement on the screens, kept apart in zavik_sidebar_placement.cpp.
    void refreshPlacement();
    std::optional<SidebarScreen> preferredScreen() const;
    std::optional<SidebarScreen> screenForPlacement() const;
    std::optional<SidebarScreen> screen(const QPointF &containing) const;
    static int screenNumber(const SidebarScreen &screen);
    void persist(const QRectF &frame, const SidebarScreen &screen, SidebarDockSide side, bool save);

    // From the views: the grips and the orb move the panel (their locations are not used: the pointer's
    // global position is), a file drag opens it, a drop whitelists folders, the orb opens the settings.
    Q_INVOKABLE void gripDragChanged(const QPointF &location = {});
    Q_INVOKABLE void gripDragEnded(const QPointF &location = {});
    Q_INVOKABLE void handleDragStateChange(bool isTargeted);
    // A drag entering: true, and the sidebar opens for the drop, only when it carries a local file or folder.
    Q_INVOKABLE bool handleDragEnter(const QList<QUrl> &urls);
    Q_INVOKABLE bool handleDrop(const QList<QUrl> &urls);
    Q_INVOKABLE void openSettings();
    // The activity card goes: its footer, a press elsewhere, the notch under the pointer, its countdown.
    Q_INVOKABLE void dismissActivity();

    // The activity card's countdown and click monitors, kept in step with the feed and the panel: with a feed
    // shown on the collapsed sidebar they run, otherwise they stop. `restartCountdown` restarts a pending one.
    void syncActivityPresence(bool restartCountdown);
    // The card goes `after` from now, unless it is hovered, the sidebar is open or the preview holds it.
    void scheduleActivityDismiss(std::chrono::milliseconds after);
    bool isHoveringActivity() const { return m_isHoveringActivity; }
    bool isActivityDismissPending() const { return m_activityDismissTimer && m_activityDismissTimer->isActive(); }
    bool areClickMonitorsInstalled() const { return m_areClickMonitorsInstalled; }
    // Presses in other programs, which dismiss the activity card.
    OutsideClickMonitor &outsideClickMonitor() { return m_outsideClicks; }

private:
    bool canShow() const;
    void ensurePanel();
    void stopHoverPolling();
    void scheduleHoverTimer(bool fast);
    void armHoverTimer();
    void adjustHoverPollRate(const QPointF &pointer, const QRectF &panelFrame);
    void scheduleCollapse();
    void showFeedback(const QString &message);
    void refreshVolumeUsage();
    void refreshTrashReadout();
    void updateInputRegion();
    SidebarDockSide dockSide() const;
    bool isGripDragging() const { return m_dragStartMouse.has_value(); }
    void setPanelFrame(double x, double top);
    // Activity card members, kept apart in zavik_sidebar_activity.cpp.
    void setUpActivity();
    void trackActivityHover(bool isOnActivity);
    void installClickMonitors();
    void removeClickMonitors();

    ZavikSidebarDependencies m_dependencies;
    ZavikSidebarUIState m_ui;
    std::unique_ptr<SidebarPanel> m_panel;
    bool m_isScreenObserverInstalled = false;
    QList<QMetaObject::Connection> m_screenObservers;
    std::optional<QDateTime> m_lastTrashRefreshAt;
    std::unique_ptr<StoreTimer> m_hoverTimer;
    bool m_isHoverPolling = false;
    bool m_isHoverPollFast = false;
    std::unique_ptr<StoreTimer> m_collapseTimer;
    std::unique_ptr<StoreTimer> m_feedbackTimer;
    std::unique_ptr<StoreTimer> m_placementTimer;
    std::optional<QPointF> m_dragStartMouse;
    std::optional<QRectF> m_dragStartFrame;
    std::unique_ptr<StoreTimer> m_activityDismissTimer;
    std::unique_ptr<StoreTimer> m_activityPreviewTimer;
    bool m_isHoveringActivity = false;
    // Presses in this program's other windows, which dismiss the activity card too.
    std::unique_ptr<QObject> m_localClicks;
    OutsideClickMonitor m_outsideClicks;
    bool m_areClickMonitorsInstalled = false;
};
