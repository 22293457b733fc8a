#pragma once

#include "app/program_shared.h"

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QSize>

#include <optional>

class QQmlEngine;
class ZavikStore;

// Owns the floating review panel for what a removed application left behind: one frameless window,
// kept for the life of the program, whose content is made anew for each review it shows.
class ZavikAppSweepPanelController : public QObject, public ProgramShared<ZavikAppSweepPanelController> {
    Q_OBJECT
public:
    static constexpr QSize panelSize{400, 420};

    ZavikAppSweepPanelController(ZavikStore &store, QQmlEngine &engine, QObject *parent = nullptr);
    ~ZavikAppSweepPanelController() override;

    // Shows the store's review in the panel, placed afresh, without taking the focus; nothing without one.
    void show();
    QQuickWindow *window() const { return m_window; }

    // The panel's top-left corner on a screen whose available area is `available` (top-left origin): its
    // right edge 56 from the screen's, but no further right than 120 past the middle, and at least 16 from
    // the left; its top 72 below the available top unless the screen is too low, then its bottom 16 above
    // the bottom. None without a screen: the panel is centred instead.
    static std::optional<QPoint> position(std::optional<QRect> available, QSize panel);
    // Places the window on the primary screen (else the first one) as above, or centres it.
    static void position(QWindow &panel);

private:
    ZavikStore &m_store;
    QQmlEngine &m_engine;
    QPointer<QQuickWindow> m_window;
};
