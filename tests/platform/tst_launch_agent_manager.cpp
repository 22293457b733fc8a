/*
 * Checks the manager of the systemd user unit that keeps the program running: its removal, its
 * reported status, the reading of ExecStart and the running of real commands. Before each test,
 * init lays out a new folder, a fresh fake systemctl and an empty cache of labels known to be
 * absent. Each call of manager() builds a new manager over these, so whatever carries over from
 * one call to the next lies in the unit files, the fake or the shared cache. The last test leaves
 * the fake aside and runs shell scripts in the place of systemctl.
 */
#include "platform/launch_agent_manager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// systemctl as the test wants it: every command line is kept; `active` lists the units that are running.
struct FakeSystemctl {
    QList<QStringList> commands;
    QSet<QString> active;
    bool reachable = true; // false: no user manager, every command fails

    LaunchAgentManager::CommandRunner runner()
    {
        // The function keeps a pointer to this object, so the fake must outlive the managers that
        // use it and must not move. As a member that init assigns to in place, it keeps its
        // address.
        return [this](const QStringList &arguments) -> std::expected<QString, LaunchAgentManager::LaunchAgentError> {
            // Recorded before the outcome is decided, so commands that fail are counted too.
            commands.append(arguments);
            if (!reachable) return std::unexpected(LaunchAgentManager::LaunchAgentError{u"Failed to connect to bus"_s});
            // The verb is at index 1 and the unit at index 3, with one more argument between them.
            // value() gives an empty string for a shorter command line instead of reading past its
            // end.
            if (arguments.value(1) == u"is-active"_s && !active.contains(arguments.value(3)))
                return std::unexpected(LaunchAgentManager::LaunchAgentError{u"inactive"_s});
            return QString();
        };
    }
};

const QString current = u"cc.vessam.zavik.keepalive.service"_s;
const QString legacy = u"us.trabel.zavik.keepalive.service"_s;

// The commands expected for one unit, in order. Three for each unit is where the counts 6 and 3 in
// uninstallCommands_data come from.
QList<QStringList> removal(const QString &unit)
{
    return {{u"--user"_s, u"disable"_s, unit}, {u"--user"_s, u"stop"_s, unit}, {u"--user"_s, u"daemon-reload"_s}};
}

} // namespace

class TestLaunchAgentManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row as well as before each plain test, so no row sees
    // the files, commands or cache of another.
    void init();
    void uninstallCommands_data();
    void uninstallCommands();
    void failedDeletionIsReported();
    void status_data();
    void status();
    void execStartPrograms_data();
    void execStartPrograms();
    void realRunnerFailures_data();
    void realRunnerFailures();

private:
    LaunchAgentManager manager();
    void writeUnit(const QString &unit, const QByteArray &execStart);

    std::unique_ptr<QTemporaryDir> m_root;
    FakeSystemctl m_systemctl;
    std::shared_ptr<AbsentLabelCache> m_absent;
    QString m_program;
};

void TestLaunchAgentManager::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_systemctl = {};
    // Shared with the managers, so a test can fill the cache beforehand and read afterwards what a
    // manager put in.
    m_absent = std::make_shared<AbsentLabelCache>();
    // Just a path to compare with ExecStart; no file is created there.
    m_program = m_root->filePath(u"bin/zavik"_s);
}

LaunchAgentManager TestLaunchAgentManager::manager()
{
    return LaunchAgentManager({m_root->filePath(u"units"_s), m_program, m_systemctl.runner(), m_absent});
}

// QVERIFY leaves the function it stands in with a plain return, so this helper has to return void.
void TestLaunchAgentManager::writeUnit(const QString &unit, const QByteArray &execStart)
{
    QDir().mkpath(m_root->filePath(u"units"_s));
    QFile file(m_root->filePath(u"units/"_s + unit));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("[Unit]\nDescription=keep-alive\n\n[Service]\nExecStart=" + execStart + "\nRestart=always\n");
}

void TestLaunchAgentManager::uninstallCommands_data()
{
    QTest::addColumn<bool>("currentFile");
    QTest::addColumn<bool>("legacyFile");
    QTest::addColumn<bool>("alreadyAbsent"); // both labels in the cache beforehand
    QTest::addColumn<int>("commandCount");
    QTest::newRow("no files") << false << false << false << 6;
    QTest::newRow("both files") << true << true << false << 6;
    // Without a file and with both labels in the cache, there is nothing to ask systemctl.
    QTest::newRow("no files, known absent") << false << false << true << 0;
    // A file on disk outweighs the cache: the current unit gets its three commands, while the
    // legacy one, without a file, is skipped.
    QTest::newRow("current file, known absent") << true << false << true << 3;
}

void TestLaunchAgentManager::uninstallCommands()
{
    QFETCH(bool, currentFile);
    QFETCH(bool, legacyFile);
    QFETCH(bool, alreadyAbsent);
    QFETCH(int, commandCount);
    if (currentFile) writeUnit(current, m_program.toUtf8());
    if (legacyFile) writeUnit(legacy, m_program.toUtf8());
    if (alreadyAbsent) {
        m_absent->insert(LaunchAgentManager::agentLabel);
        m_absent->insert(LaunchAgentManager::legacyLabels.first());
    }
    m_systemctl.reachable = false; // failures of the commands change nothing

    QVERIFY(manager().uninstall());

    QCOMPARE(m_systemctl.commands.size(), commandCount);
    // The legacy unit is removed before the current one.
    if (commandCount == 6) QCOMPARE(m_systemctl.commands, removal(legacy) + removal(current));
    if (commandCount == 3) QCOMPARE(m_systemctl.commands, removal(current));
    QVERIFY(!QFile::exists(m_root->filePath(u"units/"_s + current)));
    QVERIFY(!QFile::exists(m_root->filePath(u"units/"_s + legacy)));
    // The label counts as absent once its file is gone, even though the commands failed.
    QVERIFY(m_absent->contains(LaunchAgentManager::agentLabel));

    m_systemctl.commands.clear();
    // A second manager, so what it knows can only come from the shared cache.
    QVERIFY(manager().uninstall());
    QCOMPARE(m_systemctl.commands.size(), 0); // both labels are known absent now
}

void TestLaunchAgentManager::failedDeletionIsReported()
{
    // A folder where the unit file should be cannot be unlinked, not even by root.
    QDir().mkpath(m_root->filePath(u"units/"_s + current));
    const auto removed = manager().uninstall();
    QVERIFY(!removed);
    QVERIFY(!removed.error().localizedDescription(ZavikLanguage::system).isEmpty());
    // A label whose file could not be deleted must stay out of the cache, or a later uninstall
    // could skip it as absent.
    QVERIFY(!m_absent->contains(LaunchAgentManager::agentLabel));
}

void TestLaunchAgentManager::status_data()
{
    // PROGRAM stands for the path of the program, which status() fills in: rows are built before
    // init has set m_program for them. The status texts mean not enabled (未启用), enabled (已启用) and
    // needs repair (需修复).
    QTest::addColumn<QByteArray>("execStart"); // empty: no current unit file
    QTest::addColumn<bool>("currentActive");
    QTest::addColumn<bool>("legacyActive");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("detailText");
    QTest::addColumn<bool>("legacyListed");
    QTest::newRow("nothing") << QByteArray() << false << false << u"未启用"_s << u"未安装 LaunchAgent。"_s << false;
    QTest::newRow("ours, running") << QByteArray("PROGRAM --background") << true << false << u"已启用"_s
                                   << u"LaunchAgent 已加载，Dock 退出后会自动拉起后台入口。"_s << false;
    // The leading dash is a systemd prefix, not part of the path, so the unit still counts as
    // ours. What needs repair is that it is not running.
    QTest::newRow("ours, stopped") << QByteArray("-PROGRAM") << false << false << u"需修复"_s
                                   << u"LaunchAgent 已写入，但当前未加载，需要重新安装。"_s << false;
    // Running is not enough: a unit that starts another program needs repair.
    QTest::newRow("another program, running") << QByteArray("/opt/old/zavik") << true << false << u"需修复"_s
                                              << u"LaunchAgent 指向旧的 Zavik 路径，需要重新安装。"_s << false;
    // The current unit is in order here, yet a legacy unit that is still loaded comes first and
    // asks for a migration.
    QTest::newRow("legacy running without a file") << QByteArray("PROGRAM") << true << true << u"需修复"_s
                                                    << u"LaunchAgent 使用旧的 Zavik 标识，需要迁移。"_s << true;
}

void TestLaunchAgentManager::status()
{
    QFETCH(QByteArray, execStart);
    QFETCH(bool, currentActive);
    QFETCH(bool, legacyActive);
    QFETCH(QString, statusText);
    QFETCH(QString, detailText);
    QFETCH(bool, legacyListed);
    if (!execStart.isEmpty()) writeUnit(current, execStart.replace("PROGRAM", m_program.toUtf8()));
    if (currentActive) m_systemctl.active.insert(current);
    if (legacyActive) m_systemctl.active.insert(legacy);

    const LaunchAgentManager::Status status = manager().statusForCurrentApp();
    QCOMPARE(status.statusText(), statusText);
    QCOMPARE(status.detailText(), detailText);
    QCOMPARE(status.needsRepair(), statusText == u"需修复"_s);
    // Installed means that the current unit file exists, even when it names another program or is
    // not running.
    QCOMPARE(status.isInstalled, !execStart.isEmpty());
    QCOMPARE(status.agentPath, m_root->filePath(u"units/"_s + current));
    // The legacy path is listed because the unit is loaded; no row writes such a file.
    QCOMPARE(status.legacyAgentPaths,
             legacyListed ? QStringList{m_root->filePath(u"units/"_s + legacy)} : QStringList());
    // A legacy unit found absent is not asked about again; a loaded one is, until it is removed.
    QCOMPARE(m_absent->contains(LaunchAgentManager::legacyLabels.first()), !legacyListed);
}

void TestLaunchAgentManager::execStartPrograms_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("program"); // empty: none
    QTest::newRow("plain") << u"/usr/bin/zavik --background"_s << u"/usr/bin/zavik"_s;
    // After the @ prefix, systemd takes the second word as the name passed to the program, so it
    // must not be mistaken for the path.
    QTest::newRow("prefixes") << u"-@+/usr/bin/zavik zavik"_s << u"/usr/bin/zavik"_s;
    QTest::newRow("quoted") << u"\"/opt/My Apps/zavik\" -x"_s << u"/opt/My Apps/zavik"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("prefixes only") << u"-:"_s << QString();
}

void TestLaunchAgentManager::execStartPrograms()
{
    QFETCH(QString, value);
    QFETCH(QString, program);
    // An empty column stands for no program at all, which is nullopt and not an empty string.
    QCOMPARE(LaunchAgentManager::programOfExecStart(value),
             program.isEmpty() ? std::nullopt : std::optional<QString>(program));
}

void TestLaunchAgentManager::realRunnerFailures_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("message");
    QTest::newRow("exit 1, empty stderr") << u"exit 1"_s << u"systemctl failed."_s;
    QTest::newRow("exit 1 with a reason") << u"echo '  Unit not found.  ' >&2; exit 1"_s << u"Unit not found."_s;
    // exec puts sleep in the place of the shell, so stopping the process stops sleep itself and
    // leaves no child behind. With nothing on stderr, the general message is expected.
    QTest::newRow("hangs") << u"exec sleep 600"_s << u"systemctl failed."_s;
}

void TestLaunchAgentManager::realRunnerFailures()
{
    QFETCH(QString, script);
    QFETCH(QString, message);
    // The expected general message is English, and localizedDescription() is called without a
    // language below.
    qputenv("LANG", "en_US.UTF-8");
    qputenv("LANGUAGE", "en");
    const QString path = m_root->filePath(u"systemctl"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n" + script.toUtf8() + "\n");
    // Closed before it is run: this writes out the buffered text, and Linux refuses to execute a
    // file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The clock jumps a second per reading: a command that never ends is stopped at its five seconds
    // within a few polls, without the test waiting for them.
    auto reads = std::make_shared<int>(0);
    // The counter is shared because the function is copied: every copy moves the same clock on,
    // and the test can read the total.
    const auto clock = [reads] { return std::chrono::steady_clock::time_point(std::chrono::seconds(++*reads)); };
    const auto run = LaunchAgentManager::commandRunner(path, LaunchAgentManager::commandTimeLimit, clock);
    const auto result = run({u"--user"_s, u"stop"_s, current});
    QVERIFY(!result);
    QCOMPARE(result.error().localizedDescription(), message);
    QVERIFY(*reads < 20);
}

QTEST_GUILESS_MAIN(TestLaunchAgentManager)
#include "tst_launch_agent_manager.moc"
