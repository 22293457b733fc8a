#include "app/program_quit.h"

#include "store/continue_in.h"
#include "store/zavik_store.h"

ProgramQuit::ProgramQuit(ZavikStore &store, std::function<void()> exit, QObject *parent)
    : QObject(parent), m_store(store), m_exit(std::move(exit))
{
}

void ProgramQuit::requestedByUser()
{
    request(true);
}

void ProgramQuit::requestedBySystem()
{
    request(false);
}

void ProgramQuit::requestedForRestart()
{
    // The updated program takes over the keep-alive agent, so a restart leaves it in place.
    request(false);
}

void ProgramQuit::request(bool byUser)
{
    m_isRequestedByUser = m_isRequestedByUser || byUser;
    if (m_isRequested) return;
    m_isRequested = true;
    zavik::continueIn(this, m_store.stopRunsForQuit(), [this] {
        // The session's end leaves the keep-alive agent in place: it is what brings Zavik back.
        if (m_isRequestedByUser) m_store.prepareForUserRequestedQuit();
        m_exit();
    });
}
