#include "platform/autostart_entry.h"
#include "platform/whole_file.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LoginItemState)

class TestAutostartEntry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void states_data();
    void states();
    void registeringAndHiding();
    void aFullDiskKeepsTheEntry();
    void execValueRoundTrips_data();
    void execValueRoundTrips();
    void writtenEntryValidates();

private:
    void writeEntry(const QByteArray &contents);

    std::unique_ptr<QTemporaryDir> m_root;
    QString m_entryPath;
    QString m_program;
};

void TestAutostartEntry::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    m_entryPath = m_root->filePath(u"config/autostart/zavik.desktop"_s);
    m_program = m_root->filePath(u"My Apps/zavik%1"_s);
}

void TestAutostartEntry::writeEntry(const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(m_entryPath).absolutePath());
    QFile file(m_entryPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

void TestAutostartEntry::states_data()
{
    QTest::addColumn<QByteArray>("contents"); // "-": no entry
    QTest::addColumn<bool>("knowsProgram");
    QTest::addColumn<LoginItemState>("state");
    const QByteArray ours = "[Desktop Entry]\nType=Application\nName=Zavik\nExec=" +
                            AutostartEntry::execValue(u"PROGRAM"_s).toUtf8() + "\n";
    QTest::newRow("absent") << QByteArray("-") << true << LoginItemState::notRegistered;
    QTest::newRow("ours") << ours << true << LoginItemState::enabled;
    QTest::newRow("ours with arguments") << QByteArray("[Desktop Entry]\nExec=PROGRAM --hidden\n") << true
                                         << LoginItemState::enabled;
    QTest::newRow("hidden") << ours + "Hidden=true\n" << true << LoginItemState::notRegistered;
    QTest::newRow("another program") << QByteArray("[Desktop Entry]\nExec=/opt/old/zavik\n") << true
                                     << LoginItemState::notRegistered;
    QTest::newRow("Exec in another group") << QByteArray("[Desktop Action x]\nExec=PROGRAM\n") << true
                                           << LoginItemState::notRegistered;
    QTest::newRow("unreadable") << QByteArray("DIRECTORY") << true << LoginItemState::unknown;
    QTest::newRow("no executable") << ours << false << LoginItemState::notFound;
}

void TestAutostartEntry::states()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, knowsProgram);
    QFETCH(LoginItemState, state);
    const QString program = m_root->filePath(u"bin/zavik"_s);
    if (contents == "DIRECTORY")
        QDir().mkpath(m_entryPath); // unreadable even for root, which CI runs as
    else if (contents != "-")
        writeEntry(contents.replace("PROGRAM", AutostartEntry::execValue(program).toUtf8()));
    QCOMPARE(AutostartEntry(m_entryPath, knowsProgram ? program : QString()).state(), state);
}

void TestAutostartEntry::registeringAndHiding()
{
    const AutostartEntry entry(m_entryPath, m_program);
    QVERIFY(!entry.isCurrent());
    QVERIFY(entry.registerItem());
    QCOMPARE(entry.state(), LoginItemState::enabled);
    QVERIFY(entry.isCurrent());
    {
        // The login start names itself, so that it stays quiet where no tray shows Zavik.
        QFile written(m_entryPath);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(written.readAll().contains("Exec=" + AutostartEntry::execValue(m_program).toUtf8() + " --login\n"));
    }
    // Keys the desktop's own autostart settings add are the user's: the entry stays current, so it is not
    // rewritten without them.
    writeEntry("[Desktop Entry]\nType=Application\nName=Zavik\nExec=" + AutostartEntry::execValue(m_program).toUtf8()
               + " --login\nX-GNOME-Autostart-enabled=false\n");
    QVERIFY(entry.isCurrent());
    // An entry an earlier version wrote starts the program bare: still ours, but no longer current.
    writeEntry("[Desktop Entry]\nType=Application\nName=Zavik\nExec=" + AutostartEntry::execValue(m_program).toUtf8()
               + "\n");
    QCOMPARE(entry.state(), LoginItemState::enabled);
    QVERIFY(!entry.isCurrent());
    QVERIFY(entry.registerItem());
    QVERIFY(entry.unregisterItem());
    QCOMPARE(entry.state(), LoginItemState::notRegistered);
    QFile file(m_entryPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().contains("\nHidden=true\n"));
    QVERIFY(!entry.isCurrent());
    QVERIFY(entry.registerItem());
    QCOMPARE(entry.state(), LoginItemState::enabled);

    const auto refused = AutostartEntry(m_entryPath, QString()).registerItem();
    QVERIFY(!refused);
}

void TestAutostartEntry::aFullDiskKeepsTheEntry()
{
    const AutostartEntry entry(m_entryPath, m_program);
    QVERIFY(entry.registerItem());
    QFile file(m_entryPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    const WholeFile::InjectedWriteFailure fullDisk(10);
    const auto hidden = entry.unregisterItem();
    QVERIFY(!hidden);
    QCOMPARE(hidden.error().code, ENOSPC);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    QCOMPARE(entry.state(), LoginItemState::enabled);
}

void TestAutostartEntry::execValueRoundTrips_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << u"/usr/bin/zavik"_s << u"/usr/bin/zavik"_s;
    QTest::newRow("space and percent") << u"/opt/My Apps/zavik%f"_s << u"\"/opt/My Apps/zavik%%f\""_s;
    QTest::newRow("percent alone") << u"/opt/50%/zavik"_s << u"/opt/50%%/zavik"_s;
    QTest::newRow("quote, dollar, backslash") << u"/opt/a\"$b\\c/zavik"_s << u"\"/opt/a\\\\\"\\\\$b\\\\\\\\c/zavik\""_s;
}

void TestAutostartEntry::execValueRoundTrips()
{
    QFETCH(QString, program);
    QFETCH(QString, value);
    QCOMPARE(AutostartEntry::execValue(program), value);
    QCOMPARE(AutostartEntry::programOf(value), program);
}

void TestAutostartEntry::writtenEntryValidates()
{
    const QString validator = QStandardPaths::findExecutable(u"desktop-file-validate"_s);
    if (validator.isEmpty()) QSKIP("desktop-file-validate is not installed");
    const AutostartEntry entry(m_entryPath, m_program);
    for (const bool hidden : {false, true}) {
        QVERIFY(hidden ? entry.unregisterItem() : entry.registerItem());
        QProcess process;
        process.start(validator, {m_entryPath});
        QVERIFY(process.waitForFinished());
        const QByteArray complaints = process.readAllStandardOutput() + process.readAllStandardError();
        QVERIFY2(process.exitCode() == 0 && complaints.isEmpty(), complaints.constData());
    }
}

QTEST_GUILESS_MAIN(TestAutostartEntry)
#include "tst_autostart_entry.moc"
