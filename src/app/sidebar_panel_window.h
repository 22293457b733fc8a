#pragma once

#include "app/sidebar_panel.h"

#include <QPointer>
#include <QQuickWindow>

#include <optional>

class QQmlEngine;
class ZavikSidebarController;

// The sidebar's X11 window: transparent, frameless, always dark, holding ZavikSidebarView. Over full-screen
// windows it bypasses the window manager (placed exactly, on every workspace, off the taskbars); otherwise
// it is a managed always-on-top tool window that sticks to every workspace and leaves the taskbars alone.
class SidebarPanelWindow final : public SidebarPanel {
public:
    SidebarPanelWindow(QQmlEngine &engine, ZavikSidebarController &controller);
    ~SidebarPanelWindow() override;

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    void show() override;
    void hide() override;
    bool isVisible() const override;
    void setOverFullscreen(bool overFullscreen) override;
    void setInputRegion(const QRegion &region) override;
    void setPaintedRegion(const QRegion &region) override;
    bool cutsToPaintedRegion() const override { return m_cutsToPaintedRegion; }
    void raise() override;

    QQuickWindow *window() const override { return m_window; }

private:
    void applyMode();
    void mapWithShapes();
    void applyBoundingShape();

    QPointer<QQuickWindow> m_window;
    std::optional<bool> m_appliedOverFullscreen;
    bool m_overFullscreen = true;
    QRegion m_inputRegion;
    QRegion m_paintedRegion;
    bool m_cutsToPaintedRegion = false;
};
