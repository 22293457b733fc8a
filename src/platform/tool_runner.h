#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "model/cancellation_token.h"
#include "platform/deadline.h"

#include <chrono>
#include <expected>
#include <functional>

namespace zavik {

enum class ToolRunError { launchFailed, failed, timedOut, cancelled };

struct ToolOutput {
    QByteArray bytes;
    bool truncated = false; // the output reached the byte limit and the tool was stopped there
};

// Why a run failed, with what the tool wrote to its standard error up to the output limit: the tool's
// own account of a failure is the best message to show.
struct ToolFailure {
    ToolRunError kind = ToolRunError::failed;
    int exitCode = -1; // -1 when the tool did not end by itself
    QByteArray standardError;
};

// Runs a system tool with a list of arguments (no shell), reading its standard output through a pipe.
// Output beyond `maximumOutputBytes` is never read: the tool is killed at the limit and the first
// bytes are kept. A tool that outlives `timeLimit` is killed and yields nothing, so a document that
// sends a converter into a loop cannot hold up the caller.
class ToolRunner {
public:
    using Clock = Deadline::Clock;

    static constexpr std::chrono::milliseconds defaultTimeLimit{30'000};
    static constexpr std::chrono::milliseconds pollInterval{20};

    explicit ToolRunner(std::chrono::milliseconds timeLimit = defaultTimeLimit, Clock clock = {});

    std::expected<ToolOutput, ToolRunError> run(const QString &executablePath, const QStringList &arguments,
                                                qint64 maximumOutputBytes,
                                                const zavik::CancellationToken &cancel = {}) const;
    // The same, with standard error read alongside standard output instead of thrown away.
    std::expected<ToolOutput, ToolFailure> runKeepingErrors(const QString &executablePath,
                                                            const QStringList &arguments, qint64 maximumOutputBytes,
                                                            const zavik::CancellationToken &cancel = {}) const;

private:
    std::expected<ToolOutput, ToolFailure> execute(const QString &executablePath, const QStringList &arguments,
                                                   qint64 maximumOutputBytes, bool keepStandardError,
                                                   const zavik::CancellationToken &cancel) const;

    std::chrono::milliseconds m_timeLimit;
    Clock m_clock;
};

} // namespace zavik
