/*
 * Answers launch questions from whole-argument matches and environment variables. The contains
 * functions take a list, while the launch variants pass them this process's own arguments.
 */
#include "app/launch_arguments.h"

#include "platform/autostart_entry.h"

#include <QCoreApplication>

namespace LaunchArguments {

bool containsBackgroundAgent(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--background-agent"), Qt::CaseSensitive);
}

bool isBackgroundAgentLaunch()
{
    // Needs the application object to exist, as QCoreApplication::arguments() has no list to
    // return before that.
    return containsBackgroundAgent(QCoreApplication::arguments());
}

bool containsLoginLaunch(const QStringList &arguments)
{
    // The argument the autostart entry starts the program with.
    return arguments.contains(QString::fromUtf16(zavik::AutostartEntry::loginArgument), Qt::CaseSensitive);
}

bool showsMainWindowAtLaunch(const QStringList &arguments, bool hasSystemTray)
{
    // The three conditions must hold together: with a tray the window stays closed even for a
    // start by the user.
    return !hasSystemTray && !containsLoginLaunch(arguments) && !containsBackgroundAgent(arguments);
}

bool containsSidebarActivityPreview(const QStringList &arguments)
{
    return arguments.contains(QStringLiteral("--preview-sidebar-activity"), Qt::CaseSensitive);
}

bool isSidebarActivityPreviewLaunch()
{
    return containsSidebarActivityPreview(QCoreApplication::arguments());
}

// Looks only at the environment and connects to nothing, so it can run before an application
// object exists.
bool hasGraphicalSession()
{
    // An empty variable names nothing, as the platform plugins read it.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace LaunchArguments
