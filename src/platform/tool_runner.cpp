#include "platform/tool_runner.h"

#include <QProcess>

#include <thread>

namespace zavik {

ToolRunner::ToolRunner(std::chrono::milliseconds timeLimit, Clock clock)
    : m_timeLimit(timeLimit), m_clock(std::move(clock))
{
}

std::expected<ToolOutput, ToolRunError> ToolRunner::run(const QString &executablePath, const QStringList &arguments,
                                                        qint64 maximumOutputBytes,
                                                        const zavik::CancellationToken &cancel) const
{
    if (cancel.isCancelled()) return std::unexpected(ToolRunError::cancelled);

    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) return std::unexpected(ToolRunError::launchFailed);

    const Deadline deadline(m_timeLimit, m_clock);
    const auto stopTool = [&process] {
        process.kill();
        process.waitForFinished();
    };

    ToolOutput output;
    const auto takeAvailable = [&] {
        const qint64 room = maximumOutputBytes - output.bytes.size();
        if (room > 0) output.bytes.append(process.read(room));
        if (output.bytes.size() >= maximumOutputBytes && process.bytesAvailable() > 0) output.truncated = true;
    };

    while (process.state() != QProcess::NotRunning) {
        // waitForReadyRead returns after one pipe's worth of output, so QProcess never buffers much more
        // than the limit; waitForFinished would keep draining the pipe into memory for the whole wait.
        const auto before = std::chrono::steady_clock::now();
        if (!process.waitForReadyRead(static_cast<int>(pollInterval.count())) &&
            process.state() != QProcess::NotRunning && std::chrono::steady_clock::now() - before < pollInterval)
            std::this_thread::sleep_for(pollInterval); // output closed early: poll without spinning
        takeAvailable();
        if (output.bytes.size() >= maximumOutputBytes && process.state() != QProcess::NotRunning)
            output.truncated = true;
        if (output.truncated) {
            stopTool();
            return output;
        }
        if (process.state() == QProcess::NotRunning) break;
        if (cancel.isCancelled()) {
            stopTool();
            return std::unexpected(ToolRunError::cancelled);
        }
        if (deadline.hasPassed()) {
            stopTool();
            return std::unexpected(ToolRunError::timedOut);
        }
    }
    takeAvailable();
    if (output.truncated) return output;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::unexpected(ToolRunError::failed);
    return output;
}

} // namespace zavik
