/*
 * Checks how the store keeps the autostart entry in line with the launch-at-login preference, and
 * how it inspects, retires and reports the keep-alive unit. LoginItemFixture joins a store to a
 * fake systemctl: commands are recorded and answered in memory, while the entry and unit are real
 * files under the fixture's root. A test seeds those files, sets the preference, calls the store,
 * then compares file contents, status phrases and the last error. The onboarding test also reopens
 * the store on the same data to imitate successive starts.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"

#include <QFile>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// A systemctl with or without a user manager: keeps every command and answers `is-active` for the
// units listed as running.
struct FakeSystemctl {
    QList<QStringList> commands;
    // False makes every command fail, as in a session without a user manager; tests that need
    // systemd switch it on before calling the store.
    bool reachable = false;
    QSet<QString> active;

    // How often the current agent was looked at.
    qsizetype inspections() const
    {
        // value() gives an empty string past the end, so short commands such as "--user
        // daemon-reload" are simply not counted. Queries about other units are left out too.
        return std::ranges::count_if(commands, [](const QStringList &c) {
            return c.value(1) == u"is-active"_s && c.value(3) == u"cc.vessam.zavik.keepalive.service"_s;
        });
    }
};

// Member order matters: initialisers run from top to bottom, so systemctl has to exist before the
// fixture's lambda captures it, and the fixture before the store reference and the paths. The
// store reference is bound once, so a test that calls fixture.reopen() works with the reference
// that call returns.
struct LoginItemFixture {
    std::shared_ptr<FakeSystemctl> systemctl = std::make_shared<FakeSystemctl>();
    // The lambda owns a share of the fake, so it stays valid for as long as the store may still
    // run commands.
    StoreFixture fixture{[systemctl = systemctl](ZavikStoreDependencies &dependencies) {
        dependencies.launchAgents.run =
            [systemctl](const QStringList &arguments) -> std::expected<QString, LaunchAgentManager::LaunchAgentError> {
            // Recorded before any answer is chosen, so refused commands are kept as well.
            systemctl->commands.append(arguments);
            if (!systemctl->reachable) return std::unexpected(LaunchAgentManager::LaunchAgentError{u"no bus"_s});
            // With a manager present, only an is-active query for a unit not in the active set
            // fails; everything else succeeds with empty output.
            if (arguments.value(1) == u"is-active"_s && !systemctl->active.contains(arguments.value(3)))
                return std::unexpected(LaunchAgentManager::LaunchAgentError{u"inactive"_s});
            return QString();
        };
    }};
    ZavikStore &store = *fixture.store;
    QString entryPath = fixture.root.filePath(u"config/autostart/zavik.desktop"_s);
    QString program = fixture.root.filePath(u"bin/zavik"_s);
    // The file name has to match the unit name that inspections() looks for.
    QString unitPath = fixture.root.filePath(u"config/systemd/user/cc.vessam.zavik.keepalive.service"_s);

    // Expected texts go through the store's own language, so the assertions do not depend on which
    // one is set.
    QString phrase(const QString &source) const { return ZavikLocalizer::phrase(source, store.appLanguage()); }
    QByteArray entryBytes() const { return StoreFixture::fileBytes(entryPath); }
    // "absent", "on" (starts this program at login) or "off" (written hidden).
    QString entryState() const
    {
        // Anything that exists but is not enabled for this program counts as "off", including an
        // entry for another program.
        if (!QFileInfo::exists(entryPath)) return u"absent"_s;
        return AutostartEntry(entryPath, program).state() == LoginItemState::enabled ? u"on"_s : u"off"_s;
    }
    void write(const QString &path, const QByteArray &contents) const
    {
        // QFile creates the file but not its folders.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // A failure here marks the test as failed but returns from this helper alone; the calling
        // test goes on.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    void writeUnit() const { write(unitPath, "[Service]\nExecStart=" + program.toUtf8() + "\n"); }
};

} // namespace

// There is no init() here: each test builds its own LoginItemFixture, so files, recorded commands
// and store state never carry over.
class TestStoreLoginItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void launchAtLoginOnLaunch_data();
    void launchAtLoginOnLaunch();
    void loginItemWaitsForTheOnboarding_data();
    void loginItemWaitsForTheOnboarding();
    void updateAlwaysWrites();
    void keepAliveWithoutUserManager();
    void keepAliveInspectionsAreThrottled();
    void failedRetirementShowsTheRemainingAgent();
    void quitRemovesTheAgentAndWritesTheState();
};

void TestStoreLoginItem::launchAtLoginOnLaunch_data()
{
    QTest::addColumn<bool>("preference");
    // absent, current (as registering writes it), enabled (starting the program without --login), hidden, other,
    // unreadable
    QTest::addColumn<QString>("entry");
    // Whether the bytes of the entry changed, which is stricter than comparing its state.
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("failed");
    // These are source phrases used as lookup keys; the test translates them before comparing.
    const QString on = u"已启用"_s, off = u"未启用"_s, unknown = u"未知"_s;
    QTest::newRow("on, absent") << true << u"absent"_s << true << on << false;
    QTest::newRow("on, enabled") << true << u"current"_s << false << on << false;
    // The entry does start the program, but without --login, so it is brought up to date.
    QTest::newRow("on, enabled by an earlier version") << true << u"enabled"_s << true << on << false;
    QTest::newRow("on, hidden") << true << u"hidden"_s << true << on << false;
    QTest::newRow("on, other program") << true << u"other"_s << true << on << false;
    QTest::newRow("on, unreadable") << true << u"unreadable"_s << false << unknown << true;
    QTest::newRow("off, absent") << false << u"absent"_s << false << off << false;
    QTest::newRow("off, enabled") << false << u"enabled"_s << true << off << false;
    QTest::newRow("off, hidden") << false << u"hidden"_s << false << off << false;
    // An entry for another program is not ours to switch off: it stays untouched and the status
    // reads as not enabled.
    QTest::newRow("off, other program") << false << u"other"_s << false << off << false;
    // The status is unknown just as with the preference on, but nothing had to be written, so no
    // error is reported.
    QTest::newRow("off, unreadable") << false << u"unreadable"_s << false << unknown << false;
}

void TestStoreLoginItem::launchAtLoginOnLaunch()
{
    QFETCH(bool, preference);
    QFETCH(QString, entry);
    QFETCH(bool, written);
    QFETCH(QString, status);
    QFETCH(bool, failed);
    LoginItemFixture f;
    // A comment of our own shows whether the entry was rewritten.
    const QByteArray head = "# placed by the test\n[Desktop Entry]\nType=Application\nName=Zavik\nExec=";
    const QByteArray exec = AutostartEntry::execValue(f.program).toUtf8();
    // Has to match byte for byte what the store writes, otherwise the "on, enabled" row would see
    // a rewrite.
    if (entry == u"current"_s)
        f.write(f.entryPath, "[Desktop Entry]\nType=Application\nName=Zavik\nExec=" + exec + " --login\n");
    if (entry == u"enabled"_s) f.write(f.entryPath, head + exec + "\n");
    if (entry == u"hidden"_s) f.write(f.entryPath, head + exec + "\nHidden=true\n");
    if (entry == u"other"_s) f.write(f.entryPath, head + "/opt/elsewhere/zavik\n");
    // A directory in place of the file: it exists, but can be neither read nor written as an
    // entry.
    if (entry == u"unreadable"_s) QDir().mkpath(f.entryPath);
    const QByteArray before = f.entryBytes();
    // Set before the configure call, which acts on the preference it finds.
    f.store.setLaunchAtLogin(preference);

    f.store.configureLaunchAtLoginOnLaunch();
    f.store.refreshLaunchAtLoginStatus();

    QCOMPARE(f.entryBytes() != before, written);
    QCOMPARE(f.store.launchAtLoginStatusMessage(), f.phrase(status));
    QVERIFY(!f.store.launchAtLoginNeedsApproval());
    QCOMPARE(f.store.lastError().has_value(), failed);
    // The placeholder ends the source phrase, so removing it leaves the fixed prefix; the reason
    // after it may vary.
    if (failed) QVERIFY(f.store.lastError()->startsWith(f.phrase(u"无法更新开机自启：%@"_s).remove(u"%@"_s)));
}

// Nothing is written at a start before the user is through the onboarding, not even over an entry left by
// an earlier installation; completing it writes the entry the preference asks for (on by default). A user
// through it before finds the entry following the preference at each start.
void TestStoreLoginItem::loginItemWaitsForTheOnboarding_data()
{
    QTest::addColumn<bool>("savedState"); // by an earlier start
    QTest::addColumn<bool>("savedOnboarded");
    QTest::addColumn<bool>("preference");
    QTest::addColumn<QString>("entryBefore");
    QTest::addColumn<QString>("atStart");
    QTest::addColumn<QString>("completed");
    const QString absent = u"absent"_s, on = u"on"_s, off = u"off"_s;
    QTest::newRow("first start") << false << false << true << absent << absent << on;
    // The hidden entry stays as it is at the start, and completing the onboarding turns it on.
    QTest::newRow("first start, an earlier installation's entry") << false << false << true << off << off << on;
    QTest::newRow("second start, onboarding not through") << true << false << true << absent << absent << on;
    QTest::newRow("through before, on") << true << true << true << absent << on << on;
    QTest::newRow("through before, off") << true << true << false << on << off << off;
}

void TestStoreLoginItem::loginItemWaitsForTheOnboarding()
{
    QFETCH(bool, savedState);
    QFETCH(bool, savedOnboarded);
    QFETCH(bool, preference);
    QFETCH(QString, entryBefore);
    QFETCH(QString, atStart);
    QFETCH(QString, completed);
    LoginItemFixture f;
    // Plays an earlier session that saves its state; settling lets the save finish before the next
    // reopen() loads it.
    if (savedState) {
        ZavikStore &earlier = f.fixture.reopen();
        earlier.startUp();
        earlier.setHasCompletedPermissionOnboarding(savedOnboarded);
        earlier.setLaunchAtLogin(preference);
        earlier.saveState();
        f.fixture.settle();
    }
    // The earlier session's start may have written an entry of its own, so the row's starting
    // point is set up afresh.
    QFile::remove(f.entryPath);
    const QByteArray exec = AutostartEntry::execValue(f.program).toUtf8();
    if (entryBefore != u"absent"_s)
        f.write(f.entryPath, "[Desktop Entry]\nType=Application\nName=Zavik\nExec=" + exec + " --login\n" +
                                 (entryBefore == u"off"_s ? "Hidden=true\n" : ""));
    const QByteArray before = f.entryBytes();

    ZavikStore &store = f.fixture.reopen();
    const auto status = [&store](const QString &entry) {
        return ZavikLocalizer::phrase(entry == u"on"_s ? u"已启用"_s : u"未启用"_s, store.appLanguage());
    };
    store.startUp();
    QCoreApplication::sendPostedEvents(); // the login item's turn comes once start-up has returned
    QCOMPARE(store.hasCompletedPermissionOnboarding(), savedOnboarded);
    QCOMPARE(f.entryState(), atStart);
    // "off" before and after would also hide a rewrite, so the bytes are compared as well.
    if (!savedOnboarded) QCOMPARE(f.entryBytes(), before);
    QCOMPARE(store.launchAtLoginStatusMessage(), status(atStart));

    store.completePermissionOnboarding();
    QCOMPARE(f.entryState(), completed);
    QCOMPARE(store.launchAtLoginStatusMessage(), status(completed));
    QVERIFY(!store.lastError());
    f.fixture.settle();
    // Another reopened store loads the state from disk. The test never calls saveState() after
    // completing the onboarding, so the flag is there only if completing it also saved it.
    QVERIFY(f.fixture.reopen().stateStore().load(false).value().value().hasCompletedPermissionOnboarding);
}

void TestStoreLoginItem::updateAlwaysWrites()
{
    LoginItemFixture f;
    f.store.setLaunchAtLogin(true);
    f.store.configureLaunchAtLoginOnLaunch();
    // The store's own output serves as the reference, so the test need not repeat the entry's
    // format.
    const QByteArray enabled = f.entryBytes();
    QFile::remove(f.entryPath);
    // The added comment line marks the old contents; equality with the reference below proves that
    // the whole file was replaced.
    f.write(f.entryPath, "# by hand\n" + enabled);

    f.store.updateLaunchAtLogin(); // already enabled: written again all the same
    QCOMPARE(f.entryBytes(), enabled);
    QCOMPARE(f.store.statusMessage(), f.phrase(u"已启用开机自启"_s));

    f.store.setLaunchAtLogin(false);
    f.store.updateLaunchAtLogin();
    QVERIFY(f.entryBytes().contains("\nHidden=true\n"));
    QCOMPARE(f.store.statusMessage(), f.phrase(u"已关闭开机自启"_s));
    QCOMPARE(f.store.launchAtLoginStatusMessage(), f.phrase(u"未启用"_s));
    QCOMPARE(f.store.launchAtLoginDetailMessage(), f.phrase(u"登录后不会自动启动 Zavik。"_s));
    QVERIFY(!f.store.lastError());
    f.fixture.settle();
    // The preference change reached the disk without an explicit saveState().
    QVERIFY(QFile::exists(f.fixture.dataPath(u"state.zavik"_s)));
}

void TestStoreLoginItem::keepAliveWithoutUserManager()
{
    LoginItemFixture f;
    // Starts from a preference that does not match the system: no unit is installed, so the calls
    // below have to bring it back to false.
    f.store.setKeepAliveAfterDockQuit(true);
    f.store.retireKeepAliveLaunchAgent();
    f.store.refreshKeepAliveStatus(false);
    QCOMPARE(f.store.keepAliveStatusMessage(), f.phrase(u"未启用"_s));
    QCOMPARE(f.store.keepAliveDetailMessage(), f.phrase(u"未安装 LaunchAgent。"_s));
    QVERIFY(!f.store.keepAliveNeedsRepair());
    QVERIFY(!f.store.keepAliveAfterDockQuit());
    // Every systemctl call fails here, but with no unit to remove that is not reported as an
    // error.
    QVERIFY(!f.store.lastError());
}

void TestStoreLoginItem::keepAliveInspectionsAreThrottled()
{
    LoginItemFixture f;
    f.systemctl->reachable = true;
    f.writeUnit();
    f.systemctl->active.insert(u"cc.vessam.zavik.keepalive.service"_s);

    f.store.refreshKeepAliveStatus(false);
    QCOMPARE(f.store.keepAliveStatusMessage(), f.phrase(u"已启用"_s));
    // The test never set this; the inspection found a running unit and turned it on.
    QVERIFY(f.store.keepAliveAfterDockQuit());
    QCOMPARE(f.systemctl->inspections(), 1);
    // Exactly 10,000 after the first inspection the result still counts as fresh, so the count
    // stays at 1.
    f.fixture.time.advance(10'000);
    f.store.refreshKeepAliveStatus(false);
    QCOMPARE(f.systemctl->inspections(), 1);
    // Passing true skips the age check and inspects at once.
    f.store.refreshKeepAliveStatus(true);
    QCOMPARE(f.systemctl->inspections(), 2);
    // One step beyond the limit, counted from the forced inspection, so an unforced refresh looks
    // again and the count reaches 3.
    f.fixture.time.advance(10'001);
    f.store.refreshKeepAliveStatus(false);
    QCOMPARE(f.systemctl->inspections(), 3);
}

void TestStoreLoginItem::failedRetirementShowsTheRemainingAgent()
{
    LoginItemFixture f;
    QDir().mkpath(f.unitPath); // cannot be unlinked, not even by root
    f.store.retireKeepAliveLaunchAgent();
    QVERIFY(f.store.lastError());
    QVERIFY(f.store.lastError()->startsWith(f.phrase(u"无法关闭后台常驻：%@"_s).remove(u"%@"_s)));
    // The flag describes what is left on the system, not what was asked for: the retirement
    // failed, so it reads true.
    QVERIFY(f.store.keepAliveAfterDockQuit()); // the forced inspection found it
    QVERIFY(f.store.keepAliveNeedsRepair());
    QCOMPARE(f.store.keepAliveStatusMessage(), f.phrase(u"需修复"_s));
}

void TestStoreLoginItem::quitRemovesTheAgentAndWritesTheState()
{
    LoginItemFixture f;
    f.systemctl->reachable = true;
    f.writeUnit();
    // Both flags start out true so that the checks after the quit show them being cleared.
    f.store.setKeepAliveAfterDockQuit(true);
    f.store.setKeepAliveNeedsRepair(true);

    f.store.prepareForUserRequestedQuit();

    QVERIFY(!QFile::exists(f.unitPath));
    QVERIFY(!f.store.keepAliveAfterDockQuit());
    QVERIFY(!f.store.keepAliveNeedsRepair());
    // systemd keeps loaded units in memory, so removing the file has to be followed by a reload.
    QVERIFY(f.systemctl->commands.contains(QStringList{u"--user"_s, u"daemon-reload"_s}));
    // Written before the call returns, without the event loop.
    QVERIFY(QFile::exists(f.fixture.dataPath(u"state.zavik"_s)));
}

// No GUI is needed, but the QCoreApplication set up here is what delivers the posted events in the
// onboarding test.
QTEST_GUILESS_MAIN(TestStoreLoginItem)
#include "tst_store_login_item.moc"
