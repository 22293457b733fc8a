#pragma once

#include <QProcessEnvironment>

#include <chrono>
#include <optional>

// Install and Restart starts the updated program while this one still runs, so that a program that does not
// start is told of and this one goes on. The new one becomes Zavik only once this one has ended: until then
// this process may still write the state and the ledger the new one reads as it starts.
namespace RestartHandover {

// The environment for the updated program: this process's, naming `processID` as the one it replaces.
QProcessEnvironment environmentReplacing(qint64 processID);
// The process this one replaces, if it was started so; taken out of the environment, so that nothing this
// program starts later inherits it.
std::optional<qint64> takeReplacedProcess();
// Whether the process still runs (a process that has ended but not yet been reaped does not).
bool isRunning(qint64 processID);
// Returns once the process has ended, or after `limit`; whether it has ended.
bool waitForEnd(qint64 processID, std::chrono::milliseconds limit);

} // namespace RestartHandover
