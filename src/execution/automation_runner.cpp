// The script and Shortcut runners of the file-operation service.

#include "execution/organization_service.h"

#include "model/standardized_path.h"
#include "platform/child_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>
#include <QTextBoundaryFinder>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString shortcutDisplayName = QStringLiteral("快捷指令");

// Bytes read back per character of the output limit: room for multi-byte and combined characters
// without ever loading a runaway script's whole output.
constexpr qint64 outputBytesPerCharacter = 16;

QStringList environmentKeys()
{
    return {QStringLiteral("ZAVIK_FILE_PATH"), QStringLiteral("ZAVIK_FILE_NAME"), QStringLiteral("ZAVIK_FILE_DIR")};
}

QString scriptDisplayName(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::runShellScript:
        return QStringLiteral("Shell 脚本");
    case RuleActionKind::runAppleScript:
        return QStringLiteral("AppleScript");
    case RuleActionKind::runJavaScriptAutomation:
        return QStringLiteral("JXA 脚本");
    default:
        return QStringLiteral("脚本");
    }
}

AutomationRunResult notStarted(const QString &displayName)
{
    return AutomationRunResult{0, QString(), AutomationExecutionMetadata{displayName, 0, false, 0, QString(), {}}};
}

std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(qint64(qMax(0.0, seconds) * 1000.0));
}

// The private folder for run output: the session's runtime folder, else the temporary folder.
QString outputFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir()) return runtime;
    return QDir::tempPath();
}

// The first `count` user-perceived characters.
QString firstCharacters(const QString &text, int count)
{
    if (count <= 0) return QString();
    if (text.size() <= count) return text;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int seen = 0;
    for (qsizetype at = finder.toNextBoundary(); at != -1; at = finder.toNextBoundary()) {
        if (++seen == count) return text.left(at);
    }
    return text;
}

// Drops a multi-byte sequence cut off at the end of a bounded read.
void dropIncompleteTail(QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 4 && back <= bytes.size(); ++back) {
        const uchar byte = uchar(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80) continue; // a continuation byte: keep looking for the lead byte
        const qsizetype needed = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (needed > back) bytes.chop(back);
        return;
    }
}

// At most `limit` bytes from the start of the output; invalid UTF-8 reads as no output at all.
QString readOutput(int fd, qint64 limit)
{
    struct stat info {};
    const qint64 size = fstat(fd, &info) == 0 ? qint64(info.st_size) : 0;
    QByteArray bytes(qMin(size, limit), '\0');
    qint64 done = 0;
    while (done < bytes.size()) {
        const ssize_t n = pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    bytes.truncate(done);
    if (size > done) dropIncompleteTail(bytes);
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

const QMap<QString, QString> &OrganizationService::baseScriptEnvironment()
{
    static const QMap<QString, QString> environment = [] {
        QMap<QString, QString> passed;
        for (const char *name : {"PATH", "HOME", "TMPDIR", "USER", "LOGNAME", "SHELL", "LANG", "LC_ALL"}) {
            if (qEnvironmentVariableIsSet(name)) passed.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
        return passed;
    }();
    return environment;
}

ScriptLaunch OrganizationService::scriptLaunch(RuleActionKind actionKind, const QString &script, const QUrl &fileURL)
{
    const QString path = zavik::urlPath(fileURL);
    const QFileInfo file(path);
    const QString prefix = actionKind == RuleActionKind::runShellScript ? QStringLiteral("ZavikShellScript")
                                                                        : QStringLiteral("ZavikScript");
    switch (actionKind) {
    case RuleActionKind::runAppleScript:
        return {scriptDisplayName(actionKind),
                QStringLiteral("/usr/bin/osascript"),
                {QStringLiteral("-e"), script, path, file.fileName(), file.path()},
                QStringLiteral("ZavikAppleScript")};
    case RuleActionKind::runJavaScriptAutomation:
        return {scriptDisplayName(actionKind),
                QStringLiteral("/usr/bin/osascript"),
                {QStringLiteral("-l"), QStringLiteral("JavaScript"), QStringLiteral("-e"), script, path,
                 file.fileName(), file.path()},
                QStringLiteral("ZavikJXAScript")};
    default:
        // The shell gets no positional arguments: scripts find the file through the environment.
        return {scriptDisplayName(actionKind), QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), script}, prefix};
    }
}

OrganizationResult<AutomationRunResult>
OrganizationService::runAutomationScript(const QString &script, RuleActionKind actionKind, const QUrl &fileURL) const
{
    const QString trimmed = script.trimmed();
    if (trimmed.isEmpty()) return notStarted(scriptDisplayName(actionKind));
    const ScriptLaunch launch = scriptLaunch(actionKind, trimmed, fileURL);
    const QString path = zavik::urlPath(fileURL);
    QMap<QString, QString> environment = baseScriptEnvironment();
    environment.insert(QStringLiteral("ZAVIK_FILE_PATH"), path);
    environment.insert(QStringLiteral("ZAVIK_FILE_NAME"), QFileInfo(path).fileName());
    environment.insert(QStringLiteral("ZAVIK_FILE_DIR"), QFileInfo(path).path());

    auto run = runProcess(launch.executable, launch.arguments, environment, launch.logPrefix, launch.displayName);
    if (!run) return std::unexpected(OrganizationFailure(run.error()));
    if (run->terminationStatus != 0 || run->metadata.timedOut)
        return std::unexpected(OrganizationFailure(
            OrganizationServiceError::automationScriptFailed(launch.displayName, run->terminationStatus, run->output)));
    return *run;
}

OrganizationResult<AutomationRunResult> OrganizationService::runShortcut(const QString &name, const QUrl &fileURL) const
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return notStarted(shortcutDisplayName);
    QMap<QString, QString> environment;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));

    auto run = runProcess(QStringLiteral("/usr/bin/shortcuts"),
                          {QStringLiteral("run"), trimmed, QStringLiteral("--input-path"), zavik::urlPath(fileURL)},
                          environment, QStringLiteral("ZavikShortcut"), shortcutDisplayName);
    if (!run) return std::unexpected(OrganizationFailure(run.error()));
    if (run->terminationStatus != 0 || run->metadata.timedOut)
        return std::unexpected(OrganizationFailure(OrganizationServiceError::automationScriptFailed(
            shortcutDisplayName, run->terminationStatus, run->output)));
    return *run;
}

std::expected<AutomationRunResult, PlatformError>
OrganizationService::runProcess(const QString &executable, const QStringList &arguments,
                                const QMap<QString, QString> &environment, const QString &outputLogPrefix,
                                const QString &displayName) const
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point started = Clock::now();

    // Only this process may read what the script prints; the name is fresh, so nothing is reused.
    const QString outputName = outputLogPrefix + QLatin1Char('-') +
                               QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".log");
    const QByteArray outputPath = QFile::encodeName(outputFolder() + QLatin1Char('/') + outputName);
    const int fd = open(outputPath.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::unexpected(PlatformError::fromErrno(errno, QStringLiteral("create"), outputName));
    const auto discardOutput = [&] {
        close(fd);
        unlink(outputPath.constData());
    };

    auto child = zavik::ChildProcess::start(executable, arguments, environment, fd);
    if (!child) {
        discardOutput();
        return std::unexpected(child.error());
    }

    bool timedOut = false;
    if (!child->waitForExit(milliseconds(automationTimeout))) {
        timedOut = true;
        child->signalGroup(SIGTERM);
        const bool ended = child->waitForExit(milliseconds(automationTerminationGrace));
        // Whatever of the group outlived the request goes now, the script itself included.
        child->signalGroup(SIGKILL);
        if (!ended) child->waitForExit(milliseconds(automationKillWait));
    }

    const QString output =
        firstCharacters(readOutput(fd, qMax(1, maximumAutomationOutputCharacters) * outputBytesPerCharacter).trimmed(),
                        maximumAutomationOutputCharacters);
    const double duration = std::chrono::duration<double>(Clock::now() - started).count();
    // Still running after the kill (stuck in the kernel): no status to read; it is reaped later.
    const qint32 status = child->reap() ? child->exitStatus() : -1;
    discardOutput();

    return AutomationRunResult{
        status, output,
        AutomationExecutionMetadata{displayName, status, timedOut, duration, output, environmentKeys()}};
}
