/*
 * Runs a built executable as a child process in an environment rooted at one home folder, and
 * hands back exit statuses and output. The constructor creates the folders and composes the
 * environment that the long-lived process and the short extra runs share. QProcess takes its
 * environment when it starts, so setEnvironmentValue must come before start to reach the
 * long-lived process, while a later again or share still picks it up. Standard error of the
 * long-lived process gathers in one buffer until errorOutput is asked for it.
 */
#include "e2e_desktop/zavik_program.h"

#include <QDir>

ZavikProgram::ZavikProgram(const QString &executable, const QString &home, const QString &language)
    : m_executable(executable), m_environment(QProcessEnvironment::systemEnvironment())
{
    QDir(home).mkpath(QStringLiteral(".local/share"));
    QDir(home).mkpath(QStringLiteral(".config"));
    QDir(home).mkpath(QStringLiteral(".cache"));
    QDir(home).mkpath(QStringLiteral(".local/state"));
    QDir(home).mkpath(QStringLiteral("runtime"));
    // Mode 0700, which the XDG convention expects of a runtime directory; Qt complains about wider
    // permissions.
    QFile::setPermissions(QDir(home).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_environment.insert(QStringLiteral("HOME"), home);
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), QDir(home).filePath(QStringLiteral(".local/share")));
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), QDir(home).filePath(QStringLiteral(".config")));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), QDir(home).filePath(QStringLiteral(".cache")));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), QDir(home).filePath(QStringLiteral(".local/state")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir(home).filePath(QStringLiteral("runtime")));
    m_environment.insert(QStringLiteral("ZAVIK_KEYSTORE"), QStringLiteral("file"));
    m_environment.insert(QStringLiteral("LANGUAGE"), language);
    m_environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    m_environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // What the test suite sets for its own offscreen views is not the user's desktop.
    for (const QString &name : {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("ZAVIK_TEST"),
                                QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("QML_DISABLE_DISK_CACHE")})
        m_environment.remove(name);
    // A screen reader asks for the accessibility tree; the test reads it the same way.
    m_environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    // The process holds its own copy of the environment, so a later change to m_environment has to
    // be handed over again, as setEnvironmentValue does.
    m_process.setProcessEnvironment(m_environment);
    m_process.setProgram(m_executable);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { m_errors += m_process.readAllStandardError(); });
}

ZavikProgram::~ZavikProgram()
{
    // m_errors is destroyed before m_process, so the process is ended here, while the buffer that
    // the readyRead lambda appends to still exists.
    if (isRunning()) {
        m_process.kill();
        m_process.waitForFinished(5'000);
    }
}

void ZavikProgram::setEnvironmentValue(const QString &name, const QString &value)
{
    m_environment.insert(name, value);
    m_process.setProcessEnvironment(m_environment);
}

bool ZavikProgram::start()
{
    m_process.start();
    // True means that the process exists, not that it has drawn a window yet.
    return m_process.waitForStarted(10'000);
}

ZavikProgram::Answer ZavikProgram::again(const QStringList &arguments, int timeoutMs) const
{
    return run(m_executable, arguments, timeoutMs);
}

ZavikProgram::Answer ZavikProgram::share(const QStringList &items, int timeoutMs) const
{
    return run(QStringLiteral(ZAVIK_SHARE_PROGRAM), items, timeoutMs);
}

ZavikProgram::Answer ZavikProgram::run(const QString &program, const QStringList &arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(m_environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Answer answer;
    // A program that cannot start lands here too: the answer keeps its default -1 and empty
    // output, and what was printed before a timeout is dropped.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(5'000);
        return answer;
    }
    answer.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    answer.output = QString::fromUtf8(process.readAll());
    return answer;
}

int ZavikProgram::terminate(int timeoutMs)
{
    // A crash counts as -1, and so does a program that the terminate signal kills because it does
    // not handle it.
    if (!isRunning()) return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    m_process.terminate();
    if (!m_process.waitForFinished(timeoutMs)) {
        m_process.kill();
        m_process.waitForFinished(5'000);
        return -1;
    }
    return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

QString ZavikProgram::errorOutput()
{
    // Fetches what no signal has delivered yet. Decoding the whole buffer at once keeps a UTF-8
    // character intact when two reads split it.
    m_errors += m_process.readAllStandardError();
    return QString::fromUtf8(m_errors);
}
