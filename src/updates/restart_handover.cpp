/*
 * Hands a process ID from the old program to its successor through an environment variable, and
 * polls until that process has ended. The old side builds the environment; the new side takes the
 * ID out of its own and passes it to the wait.
 */
#include "updates/restart_handover.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <csignal>

Q_LOGGING_CATEGORY(lcRestartHandover, "cc.vessam.zavik.Updater")

namespace {

const QString replacedVariable = QStringLiteral("ZAVIK_REPLACES_PROCESS");
constexpr std::chrono::milliseconds endCheckInterval{50};

} // namespace

namespace RestartHandover {

QProcessEnvironment environmentReplacing(qint64 processID)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(replacedVariable, QString::number(processID));
    return environment;
}

std::optional<qint64> takeReplacedProcess()
{
    const QByteArray name = replacedVariable.toLatin1();
    if (!qEnvironmentVariableIsSet(name.constData())) return std::nullopt;
    bool ok = false;
    const qint64 processID = qEnvironmentVariable(name.constData()).toLongLong(&ok);
    // Removed before the value is judged, so that an unreadable one is not inherited either.
    qunsetenv(name.constData());
    // To kill, zero and negative IDs mean process groups, so they never get as far as isRunning.
    if (!ok || processID <= 0) return std::nullopt;
    return processID;
}

bool isRunning(qint64 processID)
{
    // Signal 0 only asks whether the process exists. Any error but ESRCH, such as EPERM for
    // another user's process, still means that it does.
    if (::kill(pid_t(processID), 0) != 0 && errno == ESRCH) return false;
    // The state follows the command name, which may hold spaces and parentheses: it is read after the last ")".
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processID));
    // In doubt the process counts as running: waiting too long is better than starting beside it.
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype end = line.lastIndexOf(')');
    if (end < 0 || end + 2 >= line.size()) return true;
    // In "42 (a) b) S 1" the last parenthesis is followed by a space and then the state, hence the
    // 2.
    const char state = line.at(end + 2);
    return state != 'Z' && state != 'X';
}

bool waitForEnd(qint64 processID, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    if (!isRunning(processID)) return true;
    qCInfo(lcRestartHandover, "Waiting for the program this one replaces (process %lld) to end", processID);
    while (isRunning(processID)) {
        // Looked at only after a check found the process running, so an end just before the limit
        // still counts.
        if (deadline.hasExpired()) {
            qCWarning(lcRestartHandover, "The program this one replaces (process %lld) is still running", processID);
            return false;
        }
        QThread::msleep(endCheckInterval.count());
    }
    return true;
}

} // namespace RestartHandover
