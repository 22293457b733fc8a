#pragma once

#include "app/sidebar_panel.h"
#include "app/sidebar_screens.h"

// The sidebar's window for benchmarks: never shown, its frame where the controller would dock it on
// `benchScreens()`. The views are drawn by the harness's window instead.
class StillSidebarPanel : public SidebarPanel {
public:
    QRectF frame() const override { return {1058, 188, 382, 498}; }
    void setFrame(const QRectF &) override {}
    void show() override {}
    void hide() override {}
    bool isVisible() const override { return true; }
    void setOverFullscreen(bool) override {}
    void setInputRegion(const QRegion &) override {}
    bool cutsToPaintedRegion() const override { return false; } // as on a desktop with a compositor
    void setPaintedRegion(const QRegion &) override {}
    void raise() override {}
    QWindow *window() const override { return nullptr; }
};

// One 1440 × 900 screen with a 25-point panel at its bottom.
inline SidebarScreenList benchScreens()
{
    return SidebarScreenList{{{QStringLiteral("bench"), QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 875)}},
                             std::nullopt, 0};
}
