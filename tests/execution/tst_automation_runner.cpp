/*
 * Runs automation scripts as real child processes and checks what the service reports: the
 * environment a script sees, the output kept, exit status, time-outs and failed launches. A test
 * hands an OrganizationService a script and a file URL and gets back either a result with metadata
 * or an error that tells a failed script from a failed launch. initTestCase must prepare the
 * process environment before the first script starts, and cleanup then watches the one runtime
 * directory the tests share. The scripts need /bin/zsh, and some checks read Linux's /proc.
 */
#include "execution/organization_service.h"
#include "model/system_languages.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>

using namespace zavik;

namespace {

// A service whose time limits suit a test: stopped runs end within a fraction of a second.
OrganizationService quickService()
{
    // Together the three limits come to 0.9 seconds. Tests whose shell must set something up
    // before it is stopped raise automationTimeout and keep the other two.
    OrganizationService service;
    service.automationTimeout = 0.2;
    service.automationTerminationGrace = 0.2;
    service.automationKillWait = 0.5;
    return service;
}

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// Running, or a zombie nobody has collected yet (which has stopped all the same)?
bool isRunning(qint64 pid)
{
    // The line reads "pid (name) state ...". A process that is gone has no such file, which counts
    // as not running.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return false;
    const QByteArray line = stat.readAll();
    // The name may itself hold spaces or parentheses, so the last ')' is the one that ends it: in
    // "12 (a) b) S 1" the state letter S stands two places after that.
    const qsizetype close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) != "Z";
}

} // namespace

// Qt Test calls initTestCase once, then the test slots, with cleanup after each of them and after
// each data row. The tests share nothing but the process environment and m_runtime.
class TestAutomationRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Read once, on the first run: set before any script starts.
        qputenv("ZAVIK_TEST_SECRET", "must not leak");
        qputenv("LC_ALL", "C.UTF-8");
        qunsetenv("LANG");
        // Display names and error texts are compared in Chinese below, so the system language is
        // pinned instead of taken from the machine.
        setSystemLanguageSource({[] { return QStringList{QStringLiteral("zh-Hans")}; }, {}});
        // A directory that could not be created has no usable path to hand out as XDG_RUNTIME_DIR.
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    // Hidden files are listed too, subdirectories are not. Nothing deletes a stray file, so once
    // one appears later tests fail here as well; the first failure names the test that left it.
    void cleanup()
    {
        // Output is never stored, whatever happened.
        QCOMPARE(QDir(m_runtime.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void environmentHoldsOnlyWhatIsPassed()
    {
        // The script is the env command itself: its output is the environment the shell passes on,
        // one NAME=value to a line. The parsing relies on no value holding a line break.
        const auto run = OrganizationService().runAutomationScript(
            QStringLiteral("env"), RuleActionKind::runShellScript, fileURL(QStringLiteral("/tmp/a/b.txt")));
        QVERIFY(run.has_value());
        QStringList names;
        QMap<QString, QString> values;
        for (const QString &line : run->output.split(QLatin1Char('\n'))) {
            // Cuts at the first '=' only, so "A=b=c" gives the name "A" and the value "b=c".
            const QString name = line.section(QLatin1Char('='), 0, 0);
            names.append(name);
            values.insert(name, line.section(QLatin1Char('='), 1));
        }
        // The shell adds its own bookkeeping variables, and LOGNAME when it was not given one.
        QStringList shellOwn{QStringLiteral("PWD"), QStringLiteral("OLDPWD"), QStringLiteral("SHLVL"),
                             QStringLiteral("_")};
        if (!qEnvironmentVariableIsSet("LOGNAME")) shellOwn.append(QStringLiteral("LOGNAME"));
        // Only the shell's own names are dropped. When the test process has a LOGNAME, it stays in
        // the list and has to be matched by the expected names.
        names.removeIf([&](const QString &name) { return shellOwn.contains(name); });
        QStringList expected{QStringLiteral("ZAVIK_FILE_PATH"), QStringLiteral("ZAVIK_FILE_NAME"),
                             QStringLiteral("ZAVIK_FILE_DIR"), QStringLiteral("LC_ALL")};
        // These are passed on from the test process, so each is expected only where it is set
        // here.
        for (const char *name : {"PATH", "HOME", "TMPDIR", "USER", "LOGNAME", "SHELL"}) {
            if (qEnvironmentVariableIsSet(name)) expected.append(QString::fromLatin1(name));
        }
        // The order env prints in carries no meaning, so both lists are sorted before they are
        // compared.
        names.sort();
        expected.sort();
        // The lists must match exactly: a name that is absent fails, and so does an extra one such
        // as ZAVIK_TEST_SECRET. Joined into one string, both lists show whole in the failure
        // message.
        QCOMPARE(names.join(QLatin1Char(',')), expected.join(QLatin1Char(',')));
        QCOMPARE(values.value(QStringLiteral("ZAVIK_FILE_PATH")), QStringLiteral("/tmp/a/b.txt"));
        QCOMPARE(values.value(QStringLiteral("LC_ALL")), QStringLiteral("C.UTF-8"));
        // The metadata names just the three file variables, in this order, and not the inherited
        // ones.
        QCOMPARE(run->metadata.environmentKeys,
                 (QStringList{QStringLiteral("ZAVIK_FILE_PATH"), QStringLiteral("ZAVIK_FILE_NAME"),
                              QStringLiteral("ZAVIK_FILE_DIR")}));
    }

    void scriptFindsTheFileOnlyThroughTheEnvironment()
    {
        // Four fields come back: name, folder, an empty $1 and an argument count of 0, because the
        // shell gets nothing after the script text. The blanks around the script do no harm, and
        // the line break print adds at the end is not part of the output.
        const auto run = OrganizationService().runAutomationScript(
            QStringLiteral("  print -r -- \"$ZAVIK_FILE_NAME|$ZAVIK_FILE_DIR|$1|$#\"  \n"),
            RuleActionKind::runShellScript, fileURL(QStringLiteral("/tmp/a/b.txt")));
        QVERIFY(run.has_value());
        QCOMPARE(run->output, QStringLiteral("b.txt|/tmp/a||0"));
        QCOMPARE(run->terminationStatus, 0);
        QCOMPARE(run->metadata.displayName, QStringLiteral("Shell 脚本"));
        QCOMPARE(run->metadata.outputPreview, run->output);
        QVERIFY(!run->metadata.timedOut);
        QVERIFY(run->metadata.duration > 0);
    }

    void output_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");

        // Standard error goes into the same text as standard output, in the order written.
        QTest::newRow("both streams in order")
            << QStringLiteral("print one; print two >&2; print three") << 0 << QStringLiteral("one\ntwo\nthree");
        // The script prints a line break, 10,000 x and another line break. Getting 4,000 x shows
        // that the text is trimmed before it is cut; cutting first would leave only 3,999 after
        // the leading break.
        QTest::newRow("10,000 characters cut to 4,000")
            << QStringLiteral("print; repeat 10000 printf x; print") << 0 << QString(4000, QLatin1Char('x'));
        // One visible character here is an e plus a combining accent: two QChars, three UTF-8
        // bytes. The 4,000 kept are such pairs, 8,000 QChars long.
        QTest::newRow("cut by characters, not bytes")
            << QStringLiteral("repeat 5000 printf 'e\\u0301'") << 0 << QStringLiteral("e\u0301").repeated(4000);
        // The single x shifts the two-byte characters to odd offsets, so a read bound at an even
        // byte count falls within one. The output is 80,001 bytes, of which the x and 3,999
        // characters are kept, 4,000 in all.
        QTest::newRow("past the read bound, split inside a character")
            << QStringLiteral("printf x; repeat 40000 printf '\\u00e9'") << 0
            << QStringLiteral("x") + QString(3999, QChar(0xe9));
        // The bytes ff and fe occur nowhere in valid UTF-8. Such output becomes an empty text and
        // the run still succeeds.
        QTest::newRow("not UTF-8") << QStringLiteral("printf '\\xff\\xfe'") << 0 << QString();
    }

    void output()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QString, output);
        const auto run = OrganizationService().runAutomationScript(script, RuleActionKind::runShellScript,
                                                                   fileURL(QStringLiteral("/tmp/a.txt")));
        QVERIFY(run.has_value());
        QCOMPARE(run->terminationStatus, status);
        QCOMPARE(run->output, output);
    }

    void failedRuns_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("description");
        // The message ends with the script's output when there is some, and with the exit code
        // otherwise. Output that is not UTF-8 counts as none, so the second row falls back to the
        // code.
        QTest::newRow("exit status with output")
            << QStringLiteral("print oops; exit 4") << 4 << QStringLiteral("Shell 脚本执行失败：oops");
        QTest::newRow("not UTF-8 with an exit status")
            << QStringLiteral("printf '\\xff'; exit 3") << 3 << QStringLiteral("Shell 脚本执行失败：退出码 3");
    }

    void failedRuns()
    {
        QFETCH(QString, script);
        QFETCH(int, status);
        QFETCH(QString, description);
        const auto run = OrganizationService().runAutomationScript(script, RuleActionKind::runShellScript,
                                                                   fileURL(QStringLiteral("/tmp/a.txt")));
        // A non-zero status comes back as an error and not as a result. serviceError() has to be
        // checked for null before its fields are read.
        QVERIFY(!run.has_value());
        const OrganizationServiceError *error = run.error().serviceError();
        QVERIFY(error);
        QCOMPARE(error->kind, OrganizationServiceError::Kind::automationScriptFailed);
        QCOMPARE(error->terminationStatus, std::optional<qint32>(status));
        QCOMPARE(run.error().localizedDescription(ZavikLanguage::system), description);
    }

    void scriptIgnoringTerminateIsKilledWithItsChildren()
    {
        QTemporaryDir dir;
        const QString pidFile = dir.filePath(QStringLiteral("child.pid"));
        // Both the script and a child it left in the background shrug off the terminate request.
        const QString script = QStringLiteral("trap '' TERM; (trap '' TERM; while :; do sleep 0.05; done) & "
                                              "print $! > '%1'; print started; while :; do sleep 0.05; done")
                                   .arg(pidFile);
        // The time-out leaves a loaded machine time to start the shell and set its traps before the
        // terminate request comes; the request must then be ignored.
        OrganizationService service = quickService();
        service.automationTimeout = 1.5;
        QElapsedTimer timer;
        timer.start();
        const auto run = service.runAutomationScript(script, RuleActionKind::runShellScript,
                                                     fileURL(QStringLiteral("/tmp/a.txt")));
        // The time-out, grace and kill wait add up to 2.2 seconds, so five leaves room for a slow
        // machine yet catches a run that waits for the script to end by itself.
        QVERIFY(timer.elapsed() < 5000);
        QVERIFY(!run.has_value());
        const OrganizationServiceError *error = run.error().serviceError();
        QVERIFY(error);
        QCOMPARE(error->kind, OrganizationServiceError::Kind::automationScriptFailed);
        // The status of a killed script is the plain signal number, not the 128 plus signal a
        // shell would report. The -99 makes an absent status fail the comparison.
        QCOMPARE(error->terminationStatus.value_or(-99), SIGKILL);
        // This line is printed after the script has set its trap and written the pid file, so it
        // also shows that the set-up was finished before the stop. Output from before the kill is
        // kept in the error.
        QCOMPARE(error->output, QStringLiteral("started"));

        QFile pid(pidFile);
        QVERIFY(pid.open(QIODevice::ReadOnly));
        const qint64 child = pid.readAll().trimmed().toLongLong();
        QVERIFY(child > 0);
        // Polled, because the child may take a moment to disappear after the run has returned.
        QTRY_VERIFY_WITH_TIMEOUT(!isRunning(child), 2000); // the background child went with the group
    }

    void timedOutRunFailsEvenWithStatusZero()
    {
        // Ends at once on the terminate request, with status 0. The shell gets long enough to set its trap
        // before the request comes, however busy the machine is.
        OrganizationService service = quickService();
        service.automationTimeout = 1.5;
        // runProcess reports the bare facts: a result with status 0 and timedOut set. The sleep is
        // in the background because a shell sitting in wait runs its trap at once.
        const auto run = service.runProcess(
            QStringLiteral("/bin/zsh"), {QStringLiteral("-c"), QStringLiteral("trap 'exit 0' TERM; sleep 30 & wait")},
            {}, QStringLiteral("Shell 脚本"));
        QVERIFY(run.has_value());
        QCOMPARE(run->terminationStatus, 0);
        QVERIFY(run->metadata.timedOut);

        // The same script through runAutomationScript is an error, since there a time-out counts
        // as failure whatever the status. The error still carries the 0.
        const auto failed =
            service.runAutomationScript(QStringLiteral("trap 'exit 0' TERM; sleep 30 & wait"),
                                               RuleActionKind::runShellScript, fileURL(QStringLiteral("/tmp/a.txt")));
        QVERIFY(!failed.has_value());
        QCOMPARE(failed.error().serviceError()->terminationStatus, std::optional<qint32>(0));
    }

    void missingToolsGiveTheLaunchError_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("tool");
        QTest::newRow("AppleScript") << RuleActionKind::runAppleScript << QStringLiteral("/usr/bin/osascript");
        QTest::newRow("JavaScript") << RuleActionKind::runJavaScriptAutomation << QStringLiteral("/usr/bin/osascript");
        QTest::newRow("Shortcut") << RuleActionKind::runShortcut << QStringLiteral("/usr/bin/shortcuts");
    }

    void missingToolsGiveTheLaunchError()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, tool);
        // The row is about a tool that is absent, so where the tool exists it is skipped and not
        // failed.
        if (QFileInfo::exists(tool)) QSKIP("this system has the tool");
        const OrganizationService service;
        const QUrl file = fileURL(QStringLiteral("/tmp/a.txt"));
        const auto run = kind == RuleActionKind::runShortcut
                             ? service.runShortcut(QStringLiteral("Resize"), file)
                             : service.runAutomationScript(QStringLiteral("return 1"), kind, file);
        QVERIFY(!run.has_value());
        // A tool that cannot be started gives a platform error with the errno and the path, unlike
        // the service error of a script that ran and failed.
        const PlatformError *error = run.error().platformError();
        QVERIFY(error);
        QCOMPARE(error->code, ENOENT);
        QCOMPARE(error->subject, tool);
        QVERIFY(run.error().localizedDescription(ZavikLanguage::system).contains(tool));
    }

    void blankScriptsStartNothing_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("shell") << RuleActionKind::runShellScript << QStringLiteral("Shell 脚本");
        QTest::newRow("AppleScript") << RuleActionKind::runAppleScript << QStringLiteral("AppleScript");
        QTest::newRow("JavaScript") << RuleActionKind::runJavaScriptAutomation << QStringLiteral("JXA 脚本");
        QTest::newRow("other kind") << RuleActionKind::moveToFolder << QStringLiteral("脚本");
        QTest::newRow("Shortcut") << RuleActionKind::runShortcut << QStringLiteral("快捷指令");
    }

    void blankScriptsStartNothing()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, displayName);
        // The tools for most kinds are missing here, so any start would fail.
        OrganizationService service;
        // The shell does exist, so the zero limit covers that row: a shell that started would be
        // over time at once.
        service.automationTimeout = 0;
        const QUrl file = fileURL(QStringLiteral("/tmp/a.txt"));
        const auto run = kind == RuleActionKind::runShortcut
                             ? service.runShortcut(QStringLiteral(" \t\n"), file)
                             : service.runAutomationScript(QStringLiteral(" \n "), kind, file);
        QVERIFY(run.has_value());
        // The whole result is compared, so the duration must be zero and no environment keys
        // listed, as they are for a script that ran.
        QCOMPARE(*run, (AutomationRunResult{0, QString(),
                                            AutomationExecutionMetadata{displayName, 0, false, 0, QString(), {}}}));
    }

    void commandLines_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QStringList>("arguments");
        // Path, name and folder, the arguments osascript scripts get after the script text. The
        // shell rows have none, since shell scripts read the environment.
        const QStringList file{QStringLiteral("/tmp/a/b.txt"), QStringLiteral("b.txt"), QStringLiteral("/tmp/a")};
        QTest::newRow("shell") << RuleActionKind::runShellScript << QStringLiteral("/bin/zsh")
                               << QStringList{QStringLiteral("-c"), QStringLiteral("S")};
        QTest::newRow("AppleScript") << RuleActionKind::runAppleScript << QStringLiteral("/usr/bin/osascript")
                                     << QStringList{QStringLiteral("-e"), QStringLiteral("S")} + file;
        QTest::newRow("JavaScript") << RuleActionKind::runJavaScriptAutomation << QStringLiteral("/usr/bin/osascript")
                                    << QStringList{QStringLiteral("-l"), QStringLiteral("JavaScript"),
                                                   QStringLiteral("-e"), QStringLiteral("S")} +
                                           file;
        // A kind that is no script at all falls back to the shell.
        QTest::newRow("other kind") << RuleActionKind::copyToFolder << QStringLiteral("/bin/zsh")
                                    << QStringList{QStringLiteral("-c"), QStringLiteral("S")};
    }

    void commandLines()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, executable);
        QFETCH(QStringList, arguments);
        // Only builds the command line; nothing is started, so the tools need not be installed.
        const ScriptLaunch launch =
            OrganizationService::scriptLaunch(kind, QStringLiteral("S"), fileURL(QStringLiteral("/tmp/a/b.txt")));
        QCOMPARE(launch.executable, executable);
        QCOMPARE(launch.arguments, arguments);
    }

    void endlessOutputKeepsTheCapAndWritesNothing_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<bool>("timedOut");
        QTest::addColumn<QString>("output");
        // The script notes how much its standard output had taken in after a 20 MB burst.
        QTest::newRow("a burst far past the cap")
            << QStringLiteral("head -c 20000000 /dev/zero | tr '\\0' x; "
                              "print -r -- $(stat -L -c %s /proc/$$/fd/1) > \"$ZAVIK_FILE_DIR/taken\"")
            << false << QString(4000, QLatin1Char('x'));
        // Each line is ten characters with its break, so 400 of them make exactly 4,000. The last
        // break stays, again because trimming comes before the cut.
        QTest::newRow("printing until stopped")
            << QStringLiteral("while :; do print -r -- xxxxxxxxx; done") << true
            << QStringLiteral("xxxxxxxxx\n").repeated(400).left(4000);
    }

    void endlessOutputKeepsTheCapAndWritesNothing()
    {
        QFETCH(QString, script);
        QFETCH(bool, timedOut);
        QFETCH(QString, output);
        QTemporaryDir dir;
        const QString taken = dir.filePath(QStringLiteral("taken"));
        // Long enough for a loaded machine to start the shell; the loop ends by the time-out.
        OrganizationService service = quickService();
        service.automationTimeout = timedOut ? 1.0 : 30.0;
        // a.txt need not exist; its folder becomes ZAVIK_FILE_DIR, which is where the first script
        // leaves its note.
        const auto run = service.runAutomationScript(script, RuleActionKind::runShellScript,
                                                     fileURL(dir.filePath(QStringLiteral("a.txt"))));
        QVERIFY(run || run.error().serviceError());
        // The stopped loop comes back as an error, so its output has to be taken from there.
        const QString kept = run ? run->output : run.error().serviceError()->output;
        QCOMPARE(kept, output);
        QCOMPARE(!run.has_value(), timedOut);
        if (!timedOut) {
            QFile file(taken);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(file.readAll().trimmed().toLongLong() < 1'000'000, "the output was stored");
        }
    }

private:
    // Serves as XDG_RUNTIME_DIR for all scripts and has to live as long as the test object, whose
    // end removes it.
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(TestAutomationRunner)
#include "tst_automation_runner.moc"
