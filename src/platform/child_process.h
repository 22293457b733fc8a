#pragma once

#include "platform/platform_error.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <memory>

namespace zavik {

// A program started in a process group of its own, with exactly the given environment, standard
// input from /dev/null and standard output and error both written to one open file descriptor.
// Move-only; a child still running when its owner lets go is reaped in the background.
class ChildProcess {
public:
    static std::expected<ChildProcess, PlatformError> start(const QString &executable, const QStringList &arguments,
                                                            const QMap<QString, QString> &environment, int outputFd);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) = delete;
    ~ChildProcess();

    // Waits up to `timeout` for the program itself to end; true once it has. The ended program is
    // not reaped yet, so its group can still be signalled safely.
    bool waitForExit(std::chrono::milliseconds timeout);
    // Sends a signal to every process of the program's group (its children included).
    void signalGroup(int signal) const;
    // Collects an ended program's status; false while it still runs.
    bool reap();
    // The exit code, or the signal number when a signal ended it; -1 until reaped.
    int exitStatus() const { return m_status; }

private:
    ChildProcess(int pid, int pidFd) : m_pid(pid), m_pidFd(pidFd) {}
    bool hasEnded() const;

    int m_pid = -1;
    int m_pidFd = -1;
    bool m_reaped = false;
    int m_status = -1;
};

} // namespace zavik
