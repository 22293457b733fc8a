#pragma once

#include <QStringList>

// The launch flags the program reads from its own command line.
namespace LaunchArguments {

// Started by the keep-alive service rather than by the user: windows stay hidden and the update command is
// off. Only the exact whole argument counts, and the program path is an argument like any other.
bool containsBackgroundAgent(const QStringList &arguments);
// The same question of this process's arguments.
bool isBackgroundAgentLaunch();

// Started by the login item (the autostart entry passes it), not by the user. Only the exact whole argument
// counts.
bool containsLoginLaunch(const QStringList &arguments);
// Whether the main window opens at the end of launching: only where no tray shows Zavik's item, and only for a
// start by the user, so that a login stays quiet.
bool showsMainWindowAtLaunch(const QStringList &arguments, bool hasSystemTray);

// Asked for a sample activity card on the sidebar shortly after launch, one that stays until dismissed.
bool containsSidebarActivityPreview(const QStringList &arguments);
bool isSidebarActivityPreviewLaunch();

// Whether a windowing system can be reached: a platform chosen outright, an X display or a Wayland one.
bool hasGraphicalSession();

} // namespace LaunchArguments
