#pragma once

#include <QObject>

#include <functional>

class ZavikStore;

// The ways out of the program: the tray menu's Quit, the quick panel's Quit row and Ctrl+Q (the user's),
// and the end of the session (SIGTERM, SIGINT, SIGHUP, posted to the event loop). Each lets the store's
// runs stop after the files they are working on, with those recorded, before the program ends; the user's
// Quit also retires the keep-alive agent. Requests after the first add nothing but the user's word.
class ProgramQuit : public QObject {
    Q_OBJECT

public:
    ProgramQuit(ZavikStore &store, std::function<void()> exit, QObject *parent = nullptr);

    void requestedByUser();
    void requestedBySystem();

private:
    void request(bool byUser);

    ZavikStore &m_store;
    std::function<void()> m_exit;
    bool m_isRequested = false;
    bool m_isRequestedByUser = false;
};
