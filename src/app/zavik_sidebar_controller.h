#pragma once

#include "model/operation_log.h"

#include <QList>
#include <QObject>

// The edge sidebar's controller as launch, termination and background execution reach it. Its panel and
// activity feed come with the sidebar itself; until then these members do nothing. Virtual so that the
// launch sequence can be checked against a recording stand-in.
class ZavikSidebarController : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The program's one controller, made on first use on the GUI thread.
    static ZavikSidebarController &shared();

    // Places the sidebar again whenever the screens change; installs once.
    virtual void installScreenParametersObserver() {}
    // Shows or hides the sidebar as the store says (enabled and onboarding completed).
    virtual void syncFromStore() {}
    // Under "--preview-sidebar-activity", shows a sample activity feed.
    virtual void presentActivityPreviewIfRequested() {}
    // Folds completed background logs into the activity feed and shows it.
    virtual void present(const QList<OperationLog> &newLogs) { Q_UNUSED(newLogs) }
    // The termination path: observers, polling and tasks end, the panel hides.
    virtual void stop() {}
};
