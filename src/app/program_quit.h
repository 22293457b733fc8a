#pragma once

#include <QObject>

#include <functional>

class ZavikStore;

// The ways out of the program: the tray menu's Quit, the quick panel's Quit row and Ctrl+Q (the user's),
// the end of the session (SIGTERM, SIGINT, SIGHUP, posted to the event loop) and Install and Restart. Each
// lets the store's runs stop after the files they are working on, with those recorded, before the program
// ends; the user's Quit also retires the keep-alive agent. Requests after the first add nothing but the
// user's word and a restart.
class ProgramQuit : public QObject {
    Q_OBJECT

public:
    ProgramQuit(ZavikStore &store, std::function<void()> exit, QObject *parent = nullptr);

    void requestedByUser();
    void requestedBySystem();
    // Leaves as the session's end does: the updated program, already started, takes the keep-alive agent on.
    void requestedForRestart();

private:
    void request(bool byUser);

    ZavikStore &m_store;
    std::function<void()> m_exit;
    bool m_isRequested = false;
    bool m_isRequestedByUser = false;
};
