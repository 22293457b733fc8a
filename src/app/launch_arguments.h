#pragma once

#include <QStringList>

// The launch flags the program reads from its own command line.
namespace LaunchArguments {

// Started by the keep-alive service rather than by the user: windows stay hidden and the update command is
// off. Only the exact whole argument counts, and the program path is an argument like any other.
bool containsBackgroundAgent(const QStringList &arguments);
// The same question of this process's arguments.
bool isBackgroundAgentLaunch();

// Asked for a sample activity card on the sidebar shortly after launch, one that stays until dismissed.
bool containsSidebarActivityPreview(const QStringList &arguments);
bool isSidebarActivityPreviewLaunch();

// Whether a windowing system can be reached: a platform chosen outright, an X display or a Wayland one.
bool hasGraphicalSession();

} // namespace LaunchArguments
