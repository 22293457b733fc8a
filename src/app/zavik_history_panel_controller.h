#pragma once

#include "app/program_shared.h"
#include "model/observable_cases.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>

class QQmlEngine;
class ZavikStore;

// Owns the history panel, which hosts `HistoryView` in a window of its own. It is a panel: showing the
// main or the permission window, and launch, leave it where it is.
class ZavikHistoryPanelController : public QObject, public ProgramShared<ZavikHistoryPanelController> {
    Q_OBJECT

public:
    static constexpr QSize preferredSize{1080, 720};
    static constexpr QSize minimumSize{900, 600};

    ZavikHistoryPanelController(ZavikStore &store, QQmlEngine &engine, QObject *parent = nullptr);
    ~ZavikHistoryPanelController() override;


    // The history tab with `filter`, in the panel brought forward; on the next turn of the event loop it is
    // activated once more with nothing inside focused, so typing does not land in a field unasked.
    void show(OperationHistoryFilter filter);
    QQuickWindow *window() const { return m_window; }

private:
    ZavikStore &m_store;
    QQmlEngine &m_engine;
    QPointer<QQuickWindow> m_window;
};
