#pragma once

#include "app/program_shared.h"
#include <QObject>
#include <QPointer>
#include <QQuickWindow>

#include <functional>

class QQmlEngine;
class ZavikSidebarController;
class ZavikStore;

// Owns the permission window, which hosts the first-run onboarding. Each show builds the onboarding
// afresh, so it starts at the step the store's state gives.
class ZavikPermissionWindowController : public QObject, public ProgramShared<ZavikPermissionWindowController> {
    Q_OBJECT

public:
    static constexpr QSize contentSize{720, 560};

    ZavikPermissionWindowController(ZavikStore &store, QQmlEngine &engine, ZavikSidebarController &sidebar,
                                    QObject *parent = nullptr);
    ~ZavikPermissionWindowController() override;


    // What the onboarding's completion opens: the main window through its gate.
    void setShowMainWindow(std::function<void()> show) { m_showMainWindow = std::move(show); }

    void show();
    QQuickWindow *window() const { return m_window; }

    // The onboarding's first step: straight to the permission once onboarding was completed before.
    static QString initialStep(const ZavikStore &store);

public Q_SLOTS:
    // The onboarding's Continue: marks it completed, saves, and hands over to the main window's gate.
    void completeOnboarding();

private:
    ZavikStore &m_store;
    QQmlEngine &m_engine;
    ZavikSidebarController &m_sidebar;
    std::function<void()> m_showMainWindow;
    QPointer<QQuickWindow> m_window;
};
