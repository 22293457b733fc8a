#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// The built `zavik` as a user starts it: from the launcher or a terminal, in a home of its own.
class ZavikProgram {
public:
    // `home` becomes HOME and the root of every XDG folder; `language` is the session's (LANGUAGE).
    ZavikProgram(const QString &executable, const QString &home, const QString &language);
    ~ZavikProgram();

    void setEnvironmentValue(const QString &name, const QString &value);
    // The long-lived instance, in the background like a launcher starts it.
    bool start();
    // Another `zavik` with these arguments (a reopen, an action, a link), waited for; its output and status.
    struct Answer {
        int exitCode = -1;
        QString output;
    };
    Answer again(const QStringList &arguments = {}, int timeoutMs = 30'000) const;
    // The built `zavik-share` as a file manager starts it with the chosen items, waited for.
    Answer share(const QStringList &items, int timeoutMs = 30'000) const;

    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    qint64 processId() const { return m_process.processId(); }
    // The session ends the program as a logout does; its exit status, or -1 when it had to be killed.
    int terminate(int timeoutMs = 15'000);
    QString errorOutput();

private:
    Answer run(const QString &program, const QStringList &arguments, int timeoutMs) const;

    QString m_executable;
    QProcessEnvironment m_environment;
    QProcess m_process;
    QByteArray m_errors;
};
