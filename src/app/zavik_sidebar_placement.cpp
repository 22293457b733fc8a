// The sidebar's place: the screen it sits on, its edge, its height on that edge, and the drag that moves it.
// The docking rule is stated bottom-up; these convert Qt's top-down frames around it.

#include "app/sidebar_docking.h"
#include "app/zavik_sidebar_controller.h"
#include "store/zavik_store.h"

#include <algorithm>
#include <cmath>

namespace {

double edgeX(const QRectF &visible, SidebarDockSide side)
{
    // QRectF::right() is x plus width, not one less as with QRect, so the panel sits flush with
    // the edge.
    return side == SidebarDockSide::left ? visible.left() : visible.right() - ZavikSidebarController::panelSize.width();
}

SidebarDockSide sideOf(const QPointF &pointer, const SidebarScreen &screen)
{
    // Splits the full screen geometry, not the available area, so a dock or bar does not shift the
    // middle. On a screen from x = 1920 to 3840 the split is at 2880, and a pointer exactly there
    // counts as right.
    return pointer.x() < screen.geometry.center().x() ? SidebarDockSide::left : SidebarDockSide::right;
}

// The lowest and highest bottom edges (bottom-up) a panel of `height` may take in `visible` (y-down).
std::pair<double, double> bottomEdgeRange(const QRectF &visible, double height)
{
    return SidebarDocking::bottomEdgeRange(SidebarDocking::upRect(visible), height);
}

} // namespace

void ZavikSidebarController::setPanelFrame(double x, double top)
{
    // Needs a panel; the callers check for one first.
    m_panel->setFrame(QRectF(QPointF(x, top), panelSize));
}

void ZavikSidebarController::refreshPlacement()
{
    ZavikStore *store = m_dependencies.store;
    // A grip drag places the panel itself, and the side it changes on the way syncs the sidebar.
    if (!m_panel || !canShow() || isGripDragging()) return;
    const std::optional<SidebarScreen> screen = preferredScreen();
    if (!screen) return;
    const QRectF &visible = screen->availableGeometry;
    const auto [lo, hi] = bottomEdgeRange(visible, panelSize.height());
    double ratio = store->sidebarVerticalRatio();
    // NaN and anything up to 0 become 0, the lowest position, and values above 1 become 1, the
    // highest.
    ratio = std::isnan(ratio) || ratio <= 0 ? 0 : std::min(ratio, 1.0);
    // With lo = 100 and hi = 500, a ratio of 0.25 gives 200. When the area leaves no room to move,
    // the panel rests at lo.
    const double bottom = lo < hi ? lo + ratio * (hi - lo) : lo;
    setPanelFrame(edgeX(visible, store->sidebarDockSide()),
                  SidebarDocking::topFromBottomEdge(bottom, panelSize.height()));
}

std::optional<SidebarScreen> ZavikSidebarController::preferredScreen() const
{
    const SidebarScreenList list = m_dependencies.screens();
    if (const std::optional<int> number = m_dependencies.store->sidebarScreenNumber())
        for (const SidebarScreen &screen : list.screens)
            if (screenNumber(screen) == *number) return screen;
    // The remembered screen is not connected: another one is used, but the stored number stays, so
    // the sidebar returns when that screen does.
    return list.forPlacement();
}

std::optional<SidebarScreen> ZavikSidebarController::screenForPlacement() const
{
    return m_dependencies.screens().forPlacement();
}

std::optional<SidebarScreen> ZavikSidebarController::screen(const QPointF &containing) const
{
    return m_dependencies.screens().containing(containing);
}

int ZavikSidebarController::screenNumber(const SidebarScreen &screen)
{
    return sidebarScreenNumber(screen.name);
}

void ZavikSidebarController::gripDragChanged(const QPointF &)
{
    ZavikStore *store = m_dependencies.store;
    if (!store || !m_panel) return;
    const QPointF mouse = m_dependencies.pointer();
    // The first call only records where the drag began, which also makes isGripDragging true and
    // so holds the hover logic and refreshPlacement off. The panel moves from the second call on.
    if (!m_dragStartMouse) {
        m_dragStartMouse = mouse;
        m_dragStartFrame = m_panel->frame();
        return;
    }
    // A pointer that is on no screen falls back to the placement screen.
    const std::optional<SidebarScreen> target = screen(mouse).or_else([this] { return screenForPlacement(); });
    if (!target) return;
    const SidebarDockSide side = sideOf(mouse, *target);
    const auto [lo, hi] = bottomEdgeRange(target->availableGeometry, panelSize.height());
    // Each step is reckoned from the start of the drag, so clamping at an end adds up no error:
    // from a bottom of 300, a pointer going from y = 400 to 450 gives 250. Unlike std::clamp, min
    // over max stays defined if lo exceeds hi, and then yields hi.
    const double startBottom = SidebarDocking::bottomEdgeFromTop(m_dragStartFrame->top(), panelSize.height());
    // Bottom-up: the pointer moving down lowers the bottom edge.
    const double bottom = std::min(std::max(startBottom - (mouse.y() - m_dragStartMouse->y()), lo), hi);
    setPanelFrame(edgeX(target->availableGeometry, side),
                  SidebarDocking::topFromBottomEdge(bottom, panelSize.height()));
    // The views mirror at once; nothing is saved until the drag ends.
    store->setSidebarDockSide(side);
}

void ZavikSidebarController::gripDragEnded(const QPointF &)
{
    if (m_dependencies.store && m_panel) {
        const QPointF mouse = m_dependencies.pointer();
        if (const std::optional<SidebarScreen> target =
                screen(mouse).or_else([this] { return screenForPlacement(); })) {
            const SidebarDockSide side = sideOf(mouse, *target);
            const QRectF &visible = target->availableGeometry;
            const double bottom =
                SidebarDocking::anchoredY(SidebarDocking::bottomEdgeFromTop(m_panel->frame().top(), panelSize.height()),
                                          panelSize.height(), SidebarDocking::upRect(visible));
            // Has to come before persist, which is given the panel's frame as it stands after
            // docking.
            setPanelFrame(edgeX(visible, side), SidebarDocking::topFromBottomEdge(bottom, panelSize.height()));
            persist(m_panel->frame(), *target, side, true);
        }
    }
    // Cleared only after persist: until the new ratio and screen are stored, a sync set off by the
    // side change would place the panel by the old values. It is outside the checks so that the
    // drag ends even when no screen was found.
    m_dragStartMouse.reset();
    m_dragStartFrame.reset();
}

void ZavikSidebarController::persist(const QRectF &frame, const SidebarScreen &screen, SidebarDockSide side, bool save)
{
    ZavikStore *store = m_dependencies.store;
    store->setSidebarDockSide(side);
    const auto [lo, hi] = bottomEdgeRange(screen.availableGeometry, frame.height());
    const double bottom = SidebarDocking::bottomEdgeFromTop(frame.top(), frame.height());
    // The inverse of refreshPlacement: a bottom of 200 between 100 and 500 is stored as 0.25.
    // Without room to move the ratio is 0, which also avoids dividing by zero.
    const double ratio = lo < hi ? std::clamp((bottom - lo) / (hi - lo), 0.0, 1.0) : 0.0;
    store->setSidebarVerticalRatio(ratio);
    store->setSidebarScreenNumber(screenNumber(screen));
    // Without save the new values are set in the store, but saveState is not called.
    if (save) store->saveState();
}
