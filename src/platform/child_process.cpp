#include "platform/child_process.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zavik {

namespace {

int openPidFd(int pid)
{
#ifdef SYS_pidfd_open
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

} // namespace

std::expected<ChildProcess, PlatformError> ChildProcess::start(const QString &executable, const QStringList &arguments,
                                                               const QMap<QString, QString> &environment,
                                                               qint64 maximumOutputBytes)
{
    QList<QByteArray> argumentBytes{QFile::encodeName(executable)};
    for (const QString &argument : arguments)
        argumentBytes.append(argument.toLocal8Bit());
    QList<QByteArray> environmentBytes;
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        environmentBytes.append((it.key() + QLatin1Char('=') + it.value()).toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &argument : argumentBytes)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<char *> envp;
    for (QByteArray &entry : environmentBytes)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    // Both ends close on exec: the child gets its copies through dup2 only, and no other program we
    // start can hold the pipe open.
    int output[2] = {-1, -1};
    if (pipe2(output, O_CLOEXEC) != 0)
        return std::unexpected(PlatformError::fromErrno(errno, PlatformOperation::start, executable));
    const int readEnd = output[0], writeEnd = output[1];
    // Only our end reads without blocking; the program writes to an ordinary blocking pipe.
    fcntl(readEnd, F_SETFL, fcntl(readEnd, F_GETFL) | O_NONBLOCK);

    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&setup.actions, writeEnd, STDERR_FILENO);
    // Its own group, so a time-out reaches whatever it started; default signal handling, since ignored
    // signals (SIGPIPE in many hosts) would otherwise be inherited.
    sigset_t all;
    sigfillset(&all);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    pid_t pid = -1;
    const int error = posix_spawn(&pid, argumentBytes.first().constData(), &setup.actions, &setup.attributes,
                                  argv.data(), envp.data());
    close(writeEnd);
    if (error != 0) {
        close(readEnd);
        return std::unexpected(PlatformError::fromErrno(error, PlatformOperation::start, executable));
    }
    return ChildProcess(pid, openPidFd(pid), readEnd, maximumOutputBytes);
}

ChildProcess::ChildProcess(ChildProcess &&other) noexcept
    : m_pid(std::exchange(other.m_pid, -1)), m_pidFd(std::exchange(other.m_pidFd, -1)),
      m_outputFd(std::exchange(other.m_outputFd, -1)), m_outputLimit(other.m_outputLimit),
      m_output(std::move(other.m_output)), m_outputTruncated(other.m_outputTruncated), m_reaped(other.m_reaped),
      m_status(other.m_status)
{
}

ChildProcess::~ChildProcess()
{
    if (m_pidFd >= 0) close(m_pidFd);
    // Whatever of the group still writes gets a broken pipe instead of an audience.
    if (m_outputFd >= 0) close(m_outputFd);
    if (m_pid > 0 && !m_reaped && !reap()) {
        std::thread([pid = m_pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
}

bool ChildProcess::hasEnded() const
{
    siginfo_t info{};
    return waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == m_pid;
}

bool ChildProcess::reap()
{
    if (m_reaped) return true;
    if (m_pid <= 0) return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid) return false;
    m_reaped = true;
    m_status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? WTERMSIG(status) : -1;
    return true;
}

void ChildProcess::drainOutput()
{
    // A bounded number of reads per call: a program that writes as fast as we read must not keep the
    // caller from looking at the clock. One pipe holds less than this, so a drain after the end
    // gets everything the program wrote.
    char buffer[65536];
    for (int reads = 0; reads < 16 && m_outputFd >= 0; ++reads) {
        const ssize_t n = read(m_outputFd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return; // EAGAIN: nothing more for now
        if (n == 0) {
            close(std::exchange(m_outputFd, -1)); // every writer is gone
            return;
        }
        const qint64 room = m_outputLimit - m_output.size();
        if (room > 0) m_output.append(buffer, qsizetype(std::min<qint64>(room, n)));
        if (n > room) m_outputTruncated = true;
    }
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout)
{
    if (m_reaped) return true;
    if (m_pid <= 0) return false;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        drainOutput();
        if (hasEnded()) {
            drainOutput(); // what it wrote before it ended is still in the pipe
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return false;
        // The pid descriptor is readable once the program has ended; kernels without one get a
        // short look again.
        pollfd entries[2] = {{m_pidFd, POLLIN, 0}, {m_outputFd, POLLIN, 0}};
        const int waitMs = m_pidFd >= 0 ? int(std::min<qint64>(left.count(), INT_MAX)) : 5;
        poll(entries, 2, std::min<int>(waitMs, int(std::min<qint64>(left.count(), INT_MAX))));
    }
}

void ChildProcess::signalGroup(int signal) const
{
    // Only while the leader is unreaped: until then its id cannot belong to another group.
    if (m_pid > 0 && !m_reaped) kill(-m_pid, signal);
}

} // namespace zavik
