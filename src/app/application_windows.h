#pragma once

#include <QRect>
#include <QSize>
#include <QString>
#include <QVariantMap>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QWindow;

// The program's top-level windows as the window controllers see them. Plain windows (the main and the
// permission window) give way to each other; panels (the history panel, the quick panel, the sidebar,
// dialogs and menus) are never hidden by launch or by another window being shown.
namespace ApplicationWindows {

// Marks one of our windows as a panel.
void markAsPanel(QWindow &window);
bool isPanel(const QWindow &window);
// Neither kept above nor below the others.
bool isNormalLevel(const QWindow &window);
// Marks a panel that is on screen all the time (the docked sidebar): it does not count as a window the
// user has open, so starting `zavik` again still brings the main window.
void markAsResident(QWindow &window);
// Whether a window of ours other than a resident one is on screen (shown and not minimised).
bool hasVisibleWindows();

// A frameless window that draws a shape and nothing beside it: transparent there, through an alpha channel
// asked for before the window exists.
void makeSeeThrough(QQuickWindow &window);
// A panel, not a task: taskbars and pagers leave it out. Asked before each showing, as a window manager may
// drop the window's states when it hides it.
void leaveOffTaskbars(QWindow &window);

// Brings a window forward and asks for the focus; a compositor that refuses focus still leaves it shown. A
// maximised or full-screen window stays so and a minimised one is restored to what it was.
void activate(QWindow &window);
// Top-left corner that centres `size` in the primary screen's available area.
void centre(QWindow &window);

// How a controller's window is built.
struct WindowSpec {
    QString title;
    QSize contentSize;
    QSize minimumSize; // empty: the window keeps its content size
    bool isPanel = false;
};
// A hidden top-level Qt Quick window, centred, built as `spec` says.
QQuickWindow *makeWindow(const WindowSpec &spec);
// Replaces the window's content with a new item made from a file of the Zavik.Ui module, sized to the
// window; the previous content is deleted. None (and a warning) when the file does not load.
QQuickItem *setContent(QQuickWindow &window, QQmlEngine &engine, const QString &moduleFile,
                       const QVariantMap &properties = {});

} // namespace ApplicationWindows
