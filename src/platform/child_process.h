#pragma once

#include "platform/platform_error.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <memory>

namespace zavik {

// A program started in a process group of its own, with exactly the given environment, standard
// input from /dev/null and standard output and error both written into one pipe. Waiting drains the
// pipe: the first `maximumOutputBytes` are kept and the rest is read and dropped, so a program that
// prints without end neither stalls on a full pipe nor fills memory or disk.
// Move-only; a child still running when its owner lets go is reaped in the background.
class ChildProcess {
public:
    static std::expected<ChildProcess, PlatformError> start(const QString &executable, const QStringList &arguments,
                                                            const QMap<QString, QString> &environment,
                                                            qint64 maximumOutputBytes);

    ChildProcess(ChildProcess &&other) noexcept;
    ChildProcess &operator=(ChildProcess &&other) = delete;
    ~ChildProcess();

    // Waits up to `timeout` for the program itself to end, reading its output meanwhile; true once it
    // has ended. The ended program is not reaped yet, so its group can still be signalled safely.
    bool waitForExit(std::chrono::milliseconds timeout);
    // Sends a signal to every process of the program's group (its children included).
    void signalGroup(int signal) const;
    // Collects an ended program's status; false while it still runs.
    bool reap();
    // The exit code, or the signal number when a signal ended it; -1 until reaped.
    int exitStatus() const { return m_status; }
    // The first output bytes read so far, and whether more than those were written.
    const QByteArray &output() const { return m_output; }
    bool outputTruncated() const { return m_outputTruncated; }

private:
    ChildProcess(int pid, int pidFd, int outputFd, qint64 maximumOutputBytes)
        : m_pid(pid), m_pidFd(pidFd), m_outputFd(outputFd), m_outputLimit(maximumOutputBytes)
    {
    }
    bool hasEnded() const;
    void drainOutput();

    int m_pid = -1;
    int m_pidFd = -1;
    int m_outputFd = -1; // the pipe's read end, closed once every writer has closed its end
    qint64 m_outputLimit = 0;
    QByteArray m_output;
    bool m_outputTruncated = false;
    bool m_reaped = false;
    int m_status = -1;
};

} // namespace zavik
