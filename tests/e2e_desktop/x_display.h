#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The X server the program draws on, as a user meets it: its pixels, its pointer and its keyboard.
// Pixels are read from the server, so they are what the screen shows, not what the program thinks it drew.
namespace XDisplay {

// The screen's pixels inside `area`; a null image when the server refuses.
QImage grab(const QRect &area);
// The share of `image` that its most common colour covers: 1 for a window never drawn, which is black or
// white all over but for a few pixels at its edges.
double dominantColourShare(const QImage &image);

// Where the window of that class (the second part of WM_CLASS, as xdotool searches it) lies on the screen:
// a tray icon embedded in the desktop's panel, say. Nothing while there is none.
std::optional<QRect> windowOfClass(const QString &className);

// The window that has the focus (its id as xdotool writes it), minimised as a user does from its title bar
// (xdotool windowminimize), and whether the window manager says it is hidden (_NET_WM_STATE_HIDDEN: minimised,
// not on screen).
std::optional<QString> activeWindow();
bool minimize(const QString &window);
bool isHidden(const QString &window);

// The pointer and keyboard through the server's test extension (xdotool).
bool click(const QPoint &point);
// Two clicks at one point with xdotool's pause between them (a tenth of a second): a double click.
bool doubleClick(const QPoint &point);
bool type(const QString &text);
// The wheel turned down `steps` notches with the pointer at `point` (up for a negative number).
bool scroll(const QPoint &point, int steps);
bool key(const QString &keys);

} // namespace XDisplay
