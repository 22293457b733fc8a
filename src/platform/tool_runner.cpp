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
    auto result = execute(executablePath, arguments, maximumOutputBytes, false, cancel);
    if (!result) return std::unexpected(result.error().kind);
    return std::move(*result);
}

std::expected<ToolOutput, ToolFailure> ToolRunner::runKeepingErrors(const QString &executablePath,
                                                                    const QStringList &arguments,
                                                                    qint64 maximumOutputBytes,
                                                                    const zavik::CancellationToken &cancel) const
{
    return execute(executablePath, arguments, maximumOutputBytes, true, cancel);
}

std::expected<ToolOutput, ToolFailure> ToolRunner::execute(const QString &executablePath,
                                                           const QStringList &arguments, qint64 maximumOutputBytes,
                                                           bool keepStandardError,
                                                           const zavik::CancellationToken &cancel) const
{
    const auto failure = [](ToolRunError kind, QByteArray standardError = {}, int exitCode = -1) {
        return std::unexpected(ToolFailure{kind, exitCode, std::move(standardError)});
    };
    if (cancel.isCancelled()) return failure(ToolRunError::cancelled);

    QProcess process;
    process.setProgram(executablePath);
    process.setArguments(arguments);
    if (!keepStandardError) process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) return failure(ToolRunError::launchFailed, process.errorString().toUtf8());

    const Deadline deadline(m_timeLimit, m_clock);
    const auto stopTool = [&process] {
        process.kill();
        process.waitForFinished();
    };

    ToolOutput output;
    QByteArray standardError;
    const auto takeAvailable = [&] {
        const qint64 room = maximumOutputBytes - output.bytes.size();
        if (room > 0) output.bytes.append(process.read(room));
        if (output.bytes.size() >= maximumOutputBytes && process.bytesAvailable() > 0) output.truncated = true;
        if (!keepStandardError) return;
        // Read whatever arrives so a chatty tool never blocks on a full pipe; only the first bytes are kept.
        const QByteArray errors = process.readAllStandardError();
        standardError.append(errors.first(std::min(errors.size(), maximumOutputBytes - standardError.size())));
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
            return failure(ToolRunError::cancelled, standardError);
        }
        if (deadline.hasPassed()) {
            stopTool();
            return failure(ToolRunError::timedOut, standardError);
        }
    }
    takeAvailable();
    if (output.truncated) return output;
    if (process.exitStatus() != QProcess::NormalExit) return failure(ToolRunError::failed, standardError);
    if (process.exitCode() != 0) return failure(ToolRunError::failed, standardError, process.exitCode());
    return output;
}

} // namespace zavik
