// The script and Shortcut runners of the file-operation service.

#include "execution/organization_service.h"

#include "model/standardized_path.h"
#include "platform/child_process.h"
#include "platform/grapheme_text.h"
#include "platform/text_decoding.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QStringDecoder>

#include <chrono>
#include <csignal>

namespace {

const QString shortcutDisplayName = QStringLiteral("快捷指令");

// Output bytes kept per character of the output limit: room for multi-byte and combined characters
// without ever holding a runaway script's whole output.
constexpr qint64 outputBytesPerCharacter = 16;

// Names only, for the run's metadata; the values are not recorded there. The list must stay in
// step with the variables runAutomationScript inserts.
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

// The result for a blank script or shortcut name: no process is started, and status 0 makes it a
// success with no output, not a failure.
AutomationRunResult notStarted(const QString &displayName)
{
    return AutomationRunResult{0, QString(), AutomationExecutionMetadata{displayName, 0, false, 0, QString(), {}}};
}

// A negative setting counts as no wait at all, and parts of a millisecond are dropped: 1.5 becomes
// 1500, -2 becomes 0.
std::chrono::milliseconds milliseconds(double seconds)
{
    return std::chrono::milliseconds(qint64(qMax(0.0, seconds) * 1000.0));
}

// The kept output as text: a multi-byte sequence cut off at the limit is dropped, and output that is
// not UTF-8 reads as no output at all.
QString decodedOutput(QByteArray bytes, bool truncated)
{
    // Without this, a limit falling between the two bytes of "é" would make the decoder report an
    // error and throw away all the output before it. Output that was not truncated is left alone,
    // so a broken ending there still counts as an error.
    if (truncated) bytes.chop(zavik::unfinishedUtf8Tail(bytes));
    // Stateless, so an incomplete sequence at the end is an error at once and is not held back for
    // a next call.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

} // namespace

// The variables of the app's own environment that a script gets to see; others are not passed on.
// They are read once, at the first call, so later changes to the environment do not show.
const QMap<QString, QString> &OrganizationService::baseScriptEnvironment()
{
    static const QMap<QString, QString> environment = [] {
        QMap<QString, QString> passed;
        for (const char *name : {"PATH", "HOME", "TMPDIR", "USER", "LOGNAME", "SHELL", "LANG", "LC_ALL"}) {
            // A variable that is not set is left out, which a script can tell apart from an empty
            // one.
            if (qEnvironmentVariableIsSet(name)) passed.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
        }
        return passed;
    }();
    return environment;
}

// The path is handed over as data beside the script and is not pasted into its text, so spaces or
// quotes in a file name cannot change what the script says.
ScriptLaunch OrganizationService::scriptLaunch(RuleActionKind actionKind, const QString &script, const QUrl &fileURL)
{
    const QString path = zavik::urlPath(fileURL);
    const QFileInfo file(path);
    switch (actionKind) {
    case RuleActionKind::runAppleScript:
        // osascript passes what follows the script to its run handler: for /tmp/a/b.txt these are
        // "/tmp/a/b.txt", "b.txt" and "/tmp/a".
        return {scriptDisplayName(actionKind),
                QStringLiteral("/usr/bin/osascript"),
                {QStringLiteral("-e"), script, path, file.fileName(), file.path()}};
    case RuleActionKind::runJavaScriptAutomation:
        return {scriptDisplayName(actionKind),
                QStringLiteral("/usr/bin/osascript"),
                {QStringLiteral("-l"), QStringLiteral("JavaScript"), QStringLiteral("-e"), script, path,
                 file.fileName(), file.path()}};
    default:
        // The shell gets no positional arguments: scripts find the file through the environment.
        return {scriptDisplayName(actionKind), QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), script}};
    }
}

OrganizationResult<AutomationRunResult>
OrganizationService::runAutomationScript(const QString &script, RuleActionKind actionKind, const QUrl &fileURL) const
{
    const QString trimmed = script.trimmed();
    if (trimmed.isEmpty()) return notStarted(scriptDisplayName(actionKind));
    const ScriptLaunch launch = scriptLaunch(actionKind, trimmed, fileURL);
    const QString path = zavik::urlPath(fileURL);
    // A copy, since the base map is shared by all runs and must not keep one file's values.
    QMap<QString, QString> environment = baseScriptEnvironment();
    environment.insert(QStringLiteral("ZAVIK_FILE_PATH"), path);
    environment.insert(QStringLiteral("ZAVIK_FILE_NAME"), QFileInfo(path).fileName());
    environment.insert(QStringLiteral("ZAVIK_FILE_DIR"), QFileInfo(path).path());

    auto run = runProcess(launch.executable, launch.arguments, environment, launch.displayName);
    if (!run) return std::unexpected(OrganizationFailure(run.error()));
    // The timeout is tested apart from the status: a script that handles SIGTERM may still exit
    // with 0 during the grace period, and that run counts as failed too.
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
    // Unlike a script, the shortcuts tool gets the app's whole environment.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        environment.insert(key, system.value(key));

    auto run = runProcess(QStringLiteral("/usr/bin/shortcuts"),
                          {QStringLiteral("run"), trimmed, QStringLiteral("--input-path"), zavik::urlPath(fileURL)},
                          environment, shortcutDisplayName);
    if (!run) return std::unexpected(OrganizationFailure(run.error()));
    if (run->terminationStatus != 0 || run->metadata.timedOut)
        return std::unexpected(OrganizationFailure(OrganizationServiceError::automationScriptFailed(
            shortcutDisplayName, run->terminationStatus, run->output)));
    return *run;
}

// Fails only when the child cannot be started. A non-zero exit or a timeout comes back as an
// ordinary result, which the callers turn into a failure. The call blocks until the child ends, at
// the longest for about the timeout, the grace period and the kill wait together.
std::expected<AutomationRunResult, PlatformError>
OrganizationService::runProcess(const QString &executable, const QStringList &arguments,
                                const QMap<QString, QString> &environment, const QString &displayName) const
{
    using Clock = std::chrono::steady_clock;
    // A steady clock, so setting the system time during a run does not distort the duration.
    const Clock::time_point started = Clock::now();

    // Output travels through a pipe and only its first bytes are kept: nothing a script prints is
    // written anywhere, however long it goes on.
    const qint64 outputLimit = qint64(qMax(1, maximumAutomationOutputCharacters)) * outputBytesPerCharacter;
    // With a limit of 2000 characters, 32000 bytes are kept; a limit of 0 or less counts as 1 and
    // keeps 16. The product is worked out in 64 bits, so a large limit does not overflow an int.
    auto child = zavik::ChildProcess::start(executable, arguments, environment, outputLimit);
    if (!child) return std::unexpected(child.error());

    bool timedOut = false;
    if (!child->waitForExit(milliseconds(automationTimeout))) {
        timedOut = true;
        // Sent to the whole group, so processes the script started are asked to end along with it.
        child->signalGroup(SIGTERM);
        const bool ended = child->waitForExit(milliseconds(automationTerminationGrace));
        // Whatever of the group outlived the request goes now, the script itself included.
        child->signalGroup(SIGKILL);
        // Only needed when the script outlasted the grace period. The wait is bounded, as even a
        // killed process may fail to go away.
        if (!ended) child->waitForExit(milliseconds(automationKillWait));
    }

    // Trimmed before the cut, so leading blank lines do not use up the limit: with a limit of 3,
    // two line breaks and "abcd" give "abc". The cut counts whole graphemes and does not split a
    // combined character.
    const QString output =
        zavik::graphemePrefix(decodedOutput(child->output(), child->outputTruncated()).trimmed(),
                              maximumAutomationOutputCharacters);
    const double duration = std::chrono::duration<double>(Clock::now() - started).count();
    // Still running after the kill (stuck in the kernel): no status to read; it is reaped later.
    const qint32 status = child->reap() ? child->exitStatus() : -1;

    // A status of -1 is not 0, so the callers report a child that could not be reaped as failed.
    return AutomationRunResult{
        status, output,
        AutomationExecutionMetadata{displayName, status, timedOut, duration, output, environmentKeys()}};
}
