#include "scanning/git_tracked_files.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStringDecoder>

std::optional<QSet<QString>> GitTrackedFiles::operator()(const QString &rootPath,
                                                         const zavik::CancellationToken &cancel) const
{
    if (cancel.isCancelled()) return std::nullopt;
    QProcess git;
    git.setProgram(executable);
    git.setArguments({QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"),
                      QStringLiteral("--no-optional-locks"), QStringLiteral("-C"), rootPath, QStringLiteral("ls-files"),
                      QStringLiteral("-z")});
    // Our own environment may come from a shell inside some other repository: GIT_DIR, GIT_INDEX_FILE,
    // GIT_CONFIG_* and the like would make git answer for that repository, or run what its settings name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &name : environment.keys())
        if (name.startsWith(QLatin1String("GIT_"))) environment.remove(name);
    environment.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    environment.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    environment.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    git.setProcessEnvironment(environment);
    git.setStandardInputFile(QProcess::nullDevice());
    git.setStandardErrorFile(QProcess::nullDevice());
    git.start(QIODevice::ReadOnly);
    if (!git.waitForStarted(int(finishLimit.count()))) return std::nullopt;

    // Waiting in slices lets a cancelled walk stop git early; output is drained while waiting, so a
    // large listing cannot fill the pipe and stall git.
    const QDeadlineTimer finishDeadline(finishLimit);
    QByteArray output;
    while (git.state() != QProcess::NotRunning) {
        if (cancel.isCancelled() || finishDeadline.hasExpired()) {
            git.kill();
            git.waitForFinished(int(outputLimit.count()));
            return std::nullopt;
        }
        git.waitForFinished(int(std::min<qint64>(50, std::max<qint64>(1, finishDeadline.remainingTime()))));
        output += git.readAllStandardOutput();
    }
    const QDeadlineTimer outputDeadline(outputLimit);
    while (git.waitForReadyRead(int(std::max<qint64>(0, outputDeadline.remainingTime()))))
        output += git.readAllStandardOutput();
    output += git.readAllStandardOutput();
    if (cancel.isCancelled() || git.exitStatus() != QProcess::NormalExit || git.exitCode() != 0) return std::nullopt;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(output);
    if (decoder.hasError()) return std::nullopt;
    QSet<QString> paths;
    for (const QStringView piece : QStringView(text).split(QChar(u'\0'), Qt::SkipEmptyParts))
        paths.insert(piece.toString());
    return paths;
}
