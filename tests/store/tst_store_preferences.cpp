/*
 * Drives a ZavikStore through its folder-access probe and through savePreferences(), checking the
 * resulting flags, signals, messages and files. Each test builds its own PreferencesFixture, whose
 * replaced dependencies answer from a shared hash and count commands in a shared integer. Tests
 * can therefore alter the answers or read the count while the store is running.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// A store whose folder-access answers and systemctl commands the test chooses.
struct PreferencesFixture {
    // Declared before fixture because members initialize in declaration order and the callback
    // there copies both pointers. Shared ownership lets the store's lambdas and the test see the
    // same hash and counter.
    std::shared_ptr<QHash<QString, FolderAccess>> access = std::make_shared<QHash<QString, FolderAccess>>();
    std::shared_ptr<qsizetype> commands = std::make_shared<qsizetype>(0);
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        // Paths absent from the hash count as readable, so a test lists just the exceptions.
        dependencies.folderAccess = [access = access](const QString &path) {
            return access->value(path, FolderAccess::readable);
        };
        // Counts the call and reports success with empty output, so no process is started.
        dependencies.launchAgents.run =
            [commands = commands](const QStringList &) -> std::expected<QString, LaunchAgentManager::LaunchAgentError> {
            ++*commands;
            return QString();
        };
    }};
    ZavikStore &store = *fixture.store;
    QString home = fixture.root.filePath(u"home"_s);
    QString unitPath = fixture.root.filePath(u"config/systemd/user/cc.vessam.zavik.keepalive.service"_s);

    // Goes through the store's current language, so expected texts match whichever language is
    // active.
    QString phrase(const QString &source) const { return ZavikLocalizer::phrase(source, store.appLanguage()); }
};

} // namespace

class TestStorePreferences : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accessProbe_data();
    void accessProbe();
    void changedProbeResultNotifiesOnce();
    void savingTurnsTheMenuBarItemOn();
    void savingRetiresTheKeepAliveAgentOnce();
    void failedRemovalIsRetriedAtTheNextSave();
};

void TestStorePreferences::accessProbe_data()
{
    QTest::addColumn<QString>("folder"); // relative to home; "HOME" for the home folder itself
    QTest::addColumn<int>("access");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("granted");
    QTest::newRow("all readable") << u"Downloads"_s << int(FolderAccess::readable) << true << true;
    QTest::newRow("home refused") << u"HOME"_s << int(FolderAccess::refused) << true << false;
    QTest::newRow("watched folder refused") << u"Downloads"_s << int(FolderAccess::refused) << true << false;
    // Only a refusal withdraws access: a missing folder still counts as granted, and so does a
    // refused one that is disabled.
    QTest::newRow("watched folder missing") << u"Downloads"_s << int(FolderAccess::missing) << true << true;
    QTest::newRow("disabled folder refused") << u"Downloads"_s << int(FolderAccess::refused) << false << true;
}

void TestStorePreferences::accessProbe()
{
    QFETCH(QString, folder);
    QFETCH(int, access);
    QFETCH(bool, enabled);
    QFETCH(bool, granted);
    PreferencesFixture f;
    f.access->insert(folder == u"HOME"_s ? f.home : QDir(f.home).filePath(folder), FolderAccess(access));
    QList<MonitoredFolder> folders = f.store.folders();
    for (MonitoredFolder &watched : folders)
        watched.isEnabled = enabled;
    f.store.setFolders(folders);
    // Starts from the opposite of the expected value, so a refresh that changed nothing would
    // fail. For "home refused" the flag goes from true to false.
    f.store.setHasFullDiskAccess(!granted);

    f.store.refreshFullDiskAccessStatus();
    QCOMPARE(f.store.hasFullDiskAccess(), granted);
}

void TestStorePreferences::changedProbeResultNotifiesOnce()
{
    PreferencesFixture f;
    QSignalSpy changes(&f.store, &ZavikStore::hasFullDiskAccessChanged);
    f.store.refreshFullDiskAccessStatus();
    f.store.refreshFullDiskAccessStatus();
    // The first refresh turns the flag on and the second finds it unchanged, hence one signal from
    // two calls.
    QCOMPARE(changes.size(), 1);
    f.access->insert(f.home, FolderAccess::refused);
    f.store.refreshFullDiskAccessStatus();
    f.store.refreshFullDiskAccessStatus();
    QCOMPARE(changes.size(), 2);
    QVERIFY(!f.store.hasFullDiskAccess());
}

void TestStorePreferences::savingTurnsTheMenuBarItemOn()
{
    PreferencesFixture f;
    f.store.setKeepMenuBarItemVisible(false);
    f.store.savePreferences();
    QVERIFY(f.store.keepMenuBarItemVisible());
    QCOMPARE(*f.commands, 0); // the keep-alive preference is off: the agent is left alone
    // The state file is looked for after settling, so the save need not have written it by the
    // time it returns.
    f.fixture.settle();
    QVERIFY(QFile::exists(f.fixture.dataPath(u"state.zavik"_s)));
}

void TestStorePreferences::savingRetiresTheKeepAliveAgentOnce()
{
    PreferencesFixture f;
    // QFile::open() does not create missing parent directories.
    QDir().mkpath(QFileInfo(f.unitPath).absolutePath());
    QFile unit(f.unitPath);
    QVERIFY(unit.open(QIODevice::WriteOnly));
    unit.close();
    f.store.setKeepAliveAfterDockQuit(true);

    f.store.savePreferences();
    QVERIFY(!QFile::exists(f.unitPath));
    QCOMPARE(f.store.statusMessage(), f.phrase(u"旧后台常驻已移除"_s));
    QVERIFY(!f.store.keepAliveAfterDockQuit());
    QCOMPARE(f.store.keepAliveStatusMessage(), f.phrase(u"未启用"_s));

    // Taken after the first save, so the test pins no exact number of commands, just that a
    // repeated save adds none.
    const qsizetype commands = *f.commands;
    f.store.savePreferences();
    QCOMPARE(*f.commands, commands);
}

void TestStorePreferences::failedRemovalIsRetriedAtTheNextSave()
{
    PreferencesFixture f;
    QDir().mkpath(f.unitPath); // cannot be unlinked, not even by root
    f.store.setKeepAliveAfterDockQuit(true);
    // Dropping the placeholder leaves the fixed start of the message, as the error detail after it
    // can vary.
    const QString prefix = f.phrase(u"无法关闭后台常驻：%@"_s).remove(u"%@"_s);

    f.store.savePreferences();
    QVERIFY(f.store.lastError() && f.store.lastError()->startsWith(prefix));
    QVERIFY(f.store.keepAliveAfterDockQuit());
    // Cleared so that the check after the second save can't be met by, or fail on, the earlier
    // error.
    f.store.setLastError(std::nullopt);
    QDir().rmdir(f.unitPath);

    f.store.savePreferences();
    QVERIFY(!f.store.lastError());
    QVERIFY(!f.store.keepAliveAfterDockQuit());
    QCOMPARE(f.store.statusMessage(), f.phrase(u"旧后台常驻已移除"_s));
}

QTEST_GUILESS_MAIN(TestStorePreferences)
#include "tst_store_preferences.moc"
