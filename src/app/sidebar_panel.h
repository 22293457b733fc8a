#pragma once

#include <QRectF>
#include <QRegion>

class QWindow;

// The sidebar's window as its controller moves, shows and shapes it; the program's is an X11 window,
// tests use a stand-in.
class SidebarPanel {
public:
    virtual ~SidebarPanel() = default;

    // In global coordinates, y down.
    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    // Shown without taking the focus from the application in front.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual bool isVisible() const = 0;
    // Above full-screen windows (unmanaged) or as a managed always-on-top tool window; applied while hidden.
    virtual void setOverFullscreen(bool overFullscreen) = 0;
    // Only here does the pointer reach the window; elsewhere it passes to what lies below.
    virtual void setInputRegion(const QRegion &region) = 0;
    // Whether the window is cut to what it draws, as it is where no compositor runs: its see-through parts
    // would show black. Only then does it need `setPaintedRegion`.
    virtual bool cutsToPaintedRegion() const = 0;
    // What the window draws, outlines included.
    virtual void setPaintedRegion(const QRegion &region) = 0;
    // Back above windows that were stacked over it.
    virtual void raise() = 0;
    // The window the views live in, so that its own presses can be told from those of the other windows.
    virtual QWindow *window() const = 0;
};
