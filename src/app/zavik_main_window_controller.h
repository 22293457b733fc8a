#pragma once

#include "app/program_shared.h"
#include "model/observable_cases.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <optional>

class QQmlEngine;
class ZavikPermissionWindowController;
class ZavikStore;

// Owns the main window, which hosts `ContentView`, and decides whether a request for it gets the main
// window or, while onboarding is unfinished or the folders cannot be read, the permission window.
class ZavikMainWindowController : public QObject, public ProgramShared<ZavikMainWindowController> {
    Q_OBJECT

public:
    static constexpr QSize contentSize{1203, 773};
    static constexpr QSize minimumSize{1120, 720};

    ZavikMainWindowController(ZavikStore &store, QQmlEngine &engine, ZavikPermissionWindowController &permission,
                              QObject *parent = nullptr);
    ~ZavikMainWindowController() override;

    // The program's controller, registered by the program when it builds its windows' engine.

    // The main window at `section` (none: the current page), or the permission window when the gate is shut.
    // The section is stored either way, so the main window opens there once the gate lets it through.
    void show(std::optional<AppSection> section = std::nullopt);
    // None until first shown; kept for the rest of the process.
    QQuickWindow *window() const { return m_window; }

    // Hides every window of ours that is not a panel, whatever the launch arguments.
    static void hideVisibleWindowsForBackgroundLaunch();

private:
    // Hides the other plain windows of normal level; panels and windows of other levels stay.
    static void hideOtherApplicationWindows(const QWindow &keep);
    QQuickWindow &ensureWindow();

    ZavikStore &m_store;
    QQmlEngine &m_engine;
    ZavikPermissionWindowController &m_permission;
    QPointer<QQuickWindow> m_window;
};
