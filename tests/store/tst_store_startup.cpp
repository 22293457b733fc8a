/*
 * Starts a store on a prepared data folder and checks what it loads, shows and writes. A
 * StoreFixture brings up a first store, the test puts files on disk or locks the key, and reopen()
 * hands back the store whose startUp() is under test, so the preparation has to come before
 * reopen(). Two tests are driven by tables, one for the outcomes of loading and one for the
 * default folders. The others follow one story each: a key unlocked after the start, a fresh start
 * over an unreadable file, and the remains of a move that a crash cut short.
 */
#include "store/support_store_fixture.h"

#include "model/zavik_localizer.h"

#include <QFile>
#include <QtTest>

#include <cerrno>

namespace {

// Makes the parent folders first, so callers can name a path in a folder that does not exist yet.
// A failing QVERIFY returns from this helper only: the test is marked as failed, but its body runs
// on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QVERIFY(zavik::PrivateFiles::writeAtomically(path, bytes));
}

// What is on disk before the launch under test.
enum class Before { nothing, savedState, savedStateKeyLocked, nothingKeyLocked, corruptFile };

// Works through the fixture's first store, so call it before reopen(). Before::nothing matches no
// branch and leaves the fixture as it was made.
void prepare(StoreFixture &f, Before before)
{
    if (before == Before::savedState || before == Before::savedStateKeyLocked) {
        PersistedAppState state;
        // Differs from the side a store without a loaded state shows (right), so the tests can
        // tell a loaded state from the defaults.
        state.sidebarDockSide = SidebarDockSide::left;
        state.backgroundRulePermissionsRepaired = true;
        QVERIFY(f.store->stateStore().save(state));
    }
    if (before == Before::corruptFile) writeFile(f.dataPath(QStringLiteral("state.zavik")), "not a sealed state");
    // Locking comes last, so the save above still runs with the key available.
    if (before == Before::savedStateKeyLocked || before == Before::nothingKeyLocked) f.keys->setLocked(true);
}

} // namespace

// Lets the test table carry the enum in a QVariant. The macro has to stand outside every
// namespace, hence its place here.
Q_DECLARE_METATYPE(Before)

class TestStoreStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first three flags and writesAtStart describe the store after startUp(); laterSavesWrite
    // tells whether a changed setting then reaches the file. In the last two rows a file is there
    // but could not be read, so both write flags are false.
    void loadOutcomes_data()
    {
        QTest::addColumn<Before>("before");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("keyAccess");
        QTest::addColumn<bool>("alert");
        QTest::addColumn<bool>("writesAtStart");
        QTest::addColumn<bool>("laterSavesWrite");

        QTest::newRow("first launch") << Before::nothing << false << true << false << true << true;
        // The closing true is not checked: loadOutcomes() returns before that comparison when
        // there is neither a key nor a file.
        QTest::newRow("first launch, key locked")
            << Before::nothingKeyLocked << false << false << false << false << true;
        QTest::newRow("saved state") << Before::savedState << true << true << false << false << true;
        QTest::newRow("saved state, key locked")
            << Before::savedStateKeyLocked << false << false << false << false << false;
        QTest::newRow("corrupt file") << Before::corruptFile << false << true << true << false << false;
    }

    void loadOutcomes()
    {
        QFETCH(Before, before);
        QFETCH(bool, onboarded);
        QFETCH(bool, keyAccess);
        QFETCH(bool, alert);
        QFETCH(bool, writesAtStart);
        QFETCH(bool, laterSavesWrite);
        StoreFixture f;
        prepare(f, before);
        const QString path = f.dataPath(QStringLiteral("state.zavik"));
        // Read before the reopen, so the comparison with writesAtStart covers whatever the whole
        // start does to the file.
        const QByteArray bytesBefore = StoreFixture::fileBytes(path);

        ZavikStore &store = f.reopen();
        store.startUp();
        f.settle();
        QCOMPARE(store.hasCompletedPermissionOnboarding(), onboarded);
        QCOMPARE(store.hasKeychainAccess(), keyAccess);
        QCOMPARE(bool(store.lastError()), alert);
        QCOMPARE(store.statusMessage(), ZavikLocalizer::phrase(QStringLiteral("就绪"), store.appLanguage()));
        // Only the plain saved state is read. It then gives 0 folders, as prepare() sets none, and
        // the left dock side; the other four rows show 2 folders and right.
        const bool loaded = before == Before::savedState;
        QCOMPARE(store.folders().size(), loaded ? 0 : 2); // the file's, else the fixture's two defaults
        QCOMPARE(store.sidebarDockSide(), loaded ? SidebarDockSide::left : SidebarDockSide::right);
        if (before == Before::savedStateKeyLocked) QVERIFY(store.keychainAccessErrorMessage());
        if (alert) {
            const QString description = *store.keychainAccessErrorMessage();
            QCOMPARE(*store.lastError(), ZavikLocalizer::phrase(QStringLiteral("无法读取加密状态：%@"),
                                                                ZavikLanguage::system, {description}));
        }
        QCOMPARE(StoreFixture::fileBytes(path) != bytesBefore, writesAtStart);

        // A file that could not be read is never replaced by the defaults the store fell back to.
        const QByteArray bytesAfterStart = StoreFixture::fileBytes(path);
        // Changes a setting first, so the save has something new to write.
        store.setSidebarVerticalRatio(0.25);
        store.saveState();
        f.settle();
        if (before == Before::nothingKeyLocked) return; // no key, so no file either way
        QCOMPARE(StoreFixture::fileBytes(path) != bytesAfterStart, laterSavesWrite);
        // With the key locked, no error may have turned up by now. In the corrupt row the alert
        // from the start may still stand, so the check passes there either way.
        if (!laterSavesWrite) QVERIFY(!store.lastError() || alert); // and no "could not save" per change
    }

    void aKeyUnlockedLaterBringsTheSavedStateBack()
    {
        StoreFixture f;
        prepare(f, Before::savedStateKeyLocked);
        // Replaces the lock set by prepare() with one that carries a success status: the start
        // still falls back to the defaults, while the refresh below gets the key.
        f.keys->setLocked(true, zavik::KeyStoreStatus::success);
        ZavikStore &store = f.reopen();
        store.startUp();
        QCOMPARE(store.sidebarDockSide(), SidebarDockSide::right);

        // The checks follow without settle(), so access, the cleared message and the loaded state
        // must all be in place when this call returns.
        store.refreshLocalEncryptionAccessStatus(true); // the user unlocks the key ring
        QVERIFY(store.hasKeychainAccess());
        QVERIFY(!store.keychainAccessErrorMessage());
        QCOMPARE(store.sidebarDockSide(), SidebarDockSide::left);
        QVERIFY(store.hasCompletedPermissionOnboarding());

        // In loadOutcomes() a save after the same kind of start leaves the file alone; once the
        // state is loaded, saving has to work again. The bytes must differ although the test
        // changes no setting.
        const QByteArray before = StoreFixture::fileBytes(store.stateStore().encryptedStatePath());
        store.saveState();
        f.settle();
        QVERIFY(StoreFixture::fileBytes(store.stateStore().encryptedStatePath()) != before);
    }

    void startingAfreshKeepsTheUnreadableFileAside()
    {
        StoreFixture f;
        prepare(f, Before::corruptFile);
        ZavikStore &store = f.reopen();
        store.startUp();
        QVERIFY(store.startAfresh());
        // The suffix varies, so the file is found by pattern; exactly one match shows that it was
        // set aside once.
        const QStringList aside = QDir(f.dataPath()).entryList({QStringLiteral("state.zavik.unreadable-*")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(StoreFixture::fileBytes(f.dataPath(aside.first())), QByteArray("not a sealed state"));
        // Reads through another reopened store, so the new state must be on disk and not just in
        // the memory of the store that started afresh.
        const auto loaded = f.reopen().stateStore().load(false);
        QVERIFY(loaded && *loaded);
    }

    // A move of a folder to another volume cut short by a crash: the next start takes away the partial copy
    // the move had noted, and nothing else. A partial file no note names and a user's file of a like name
    // stay, and so does the source, which the move had not yet touched.
    void aStartRemovesWhatATransferCutShortLeft()
    {
        using Step = zavik::FileManager::Step;
        // Empty at first, so the hook lets each step pass until the test arms it. Declared before
        // the fixture because the hook keeps a reference to it, and locals are destroyed in
        // reverse order.
        std::function<int(Step, const QString &)> faults;
        StoreFixture f([&faults](ZavikStoreDependencies &dependencies) {
            dependencies.fileFaults = [&faults](Step step, const QString &path) {
                return faults ? faults(step, path) : 0;
            };
        });
        f.store->startUp();
        const QDir home(f.root.filePath(QStringLiteral("home")));
        writeFile(home.filePath(QStringLiteral("Downloads/Album/a.jpg")), "first photo");
        writeFile(home.filePath(QStringLiteral("Downloads/Album/sub/b.jpg")), "second photo");
        const QString photos = home.filePath(QStringLiteral("Volume/Photos"));
        QVERIFY(QDir().mkpath(photos));
        const QString notes = f.dataPath(QStringLiteral("TransfersUnderWay"));
        // QDir::Hidden is needed because partial copies have names that start with a dot. The list
        // comes sorted by name, which the comparisons below rely on.
        const auto hidden = [](const QString &folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        };
        // Half-way through the copy the process dies: what it leaves on disk is set aside here, and put back
        // once the move has ended, as the next start finds it.
        QStringList atTheCrash;
        // A non-zero errno makes the step fail, and 0 lets it go on. Refusing the rename with
        // EXDEV forces the move to copy; the test on atTheCrash makes the snapshot happen only
        // once.
        faults = [&](Step step, const QString &path) {
            if (step == Step::rename) return EXDEV; // another volume
            if (step == Step::copyItem && path.endsWith(QStringLiteral("sub/b.jpg")) && atTheCrash.isEmpty()) {
                atTheCrash = hidden(photos);
                const QStringList noted = hidden(notes);
                if (atTheCrash.size() != 1 || noted.size() != 1) return EIO;
                // The note is copied, so the move still has its own to clear away, but the partial
                // copy is moved out of Photos, where the ending move cannot reach it.
                QFile::copy(QDir(notes).filePath(noted.first()), QDir(notes).filePath(QStringLiteral("at the crash")));
                QDir().rename(QDir(photos).filePath(atTheCrash.first()),
                              f.root.filePath(QStringLiteral("at the crash")));
            }
            return 0;
        };
        (void)f.store->organizer().fileManager.moveItem(home.filePath(QStringLiteral("Downloads/Album")),
                                                        QDir(photos).filePath(QStringLiteral("Album")));
        // Disarmed, so the next start meets no made-up failures.
        faults = {};
        QCOMPARE(atTheCrash.size(), 1);
        QVERIFY(atTheCrash.first().startsWith(QStringLiteral(".zavik-partial-")));
        // The move has removed its own note as it ended, leaving only the copy made above.
        QCOMPARE(hidden(notes), QStringList{QStringLiteral("at the crash")});
        // The note's name comes from the partial's: mid(1) drops the leading dot, so
        // ".zavik-partial-X" gets "zavik-partial-X.note".
        QVERIFY(QDir().rename(QDir(notes).filePath(QStringLiteral("at the crash")),
                              QDir(notes).filePath(atTheCrash.first().mid(1) + QStringLiteral(".note"))));
        QVERIFY(
            QDir().rename(f.root.filePath(QStringLiteral("at the crash")), QDir(photos).filePath(atTheCrash.first())));
        // Both files share the prefix of a real partial copy, so a start that went by the prefix
        // alone would delete them and fail the test.
        writeFile(QDir(photos).filePath(QStringLiteral(".zavik-partial-3f1d2c4b-0000-4000-8000-000000000000")),
                  "nobody noted this");
        writeFile(QDir(photos).filePath(QStringLiteral(".zavik-partial-mine.txt")), "the user's");

        ZavikStore &next = f.reopen();
        next.startUp();
        QCOMPARE(hidden(photos), (QStringList{QStringLiteral(".zavik-partial-3f1d2c4b-0000-4000-8000-000000000000"),
                                              QStringLiteral(".zavik-partial-mine.txt")}));
        QCOMPARE(hidden(notes), QStringList());
        QCOMPARE(StoreFixture::fileBytes(home.filePath(QStringLiteral("Downloads/Album/a.jpg"))), "first photo");
        QCOMPARE(StoreFixture::fileBytes(home.filePath(QStringLiteral("Downloads/Album/sub/b.jpg"))), "second photo");
    }

    // The user-dirs settings name the folders, in the desktop's language; a deleted Desktop points at home.
    void defaultFolders_data()
    {
        // userDirs is the content of the settings file, made the folders created in home, and
        // expected the resulting names in order: downloads, desktop, documents.
        QTest::addColumn<QByteArray>("userDirs");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no settings") << QByteArray() << QStringList{QStringLiteral("Desktop")}
                                     << QStringList{QStringLiteral("Downloads"), QStringLiteral("Desktop"),
                                                    QStringLiteral("Documents")};
        QTest::newRow("French desktop")
            << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\nXDG_DESKTOP_DIR=\"$HOME/Bureau\"\n"
                          "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n")
            << QStringList{QStringLiteral("Téléchargements"), QStringLiteral("Bureau")}
            << QStringList{QStringLiteral("Téléchargements"), QStringLiteral("Bureau"), QStringLiteral("Documents")};
        // "$HOME/" is the home folder itself, which must not become a monitored folder, so the
        // desktop entry drops out.
        QTest::newRow("Desktop deleted") << QByteArray("XDG_DESKTOP_DIR=\"$HOME/\"\n") << QStringList()
                                         << QStringList{QStringLiteral("Downloads"), QStringLiteral("Documents")};
        // The settings name a folder that is not made. It is left out, and the plain Downloads
        // does not take its place.
        QTest::newRow("missing folder skipped") << QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\n")
                                                << QStringList() << QStringList{QStringLiteral("Documents")};
    }

    void defaultFolders()
    {
        QFETCH(QByteArray, userDirs);
        QFETCH(QStringList, made);
        QFETCH(QStringList, expected);
        // Comes before homePath() is read and before defaultFolders(), which takes no arguments
        // and so learns of this case only through its surroundings.
        StoreFixture f;
        const QDir home(QDir::homePath());
        for (const QString &name : made)
            QVERIFY(home.mkpath(name));
        // Empty bytes mean no settings file at all, not an empty one.
        if (!userDirs.isEmpty()) writeFile(f.root.filePath(QStringLiteral("config/user-dirs.dirs")), userDirs);
        QStringList names;
        for (const MonitoredFolder &folder : ZavikStore::defaultFolders())
            names.append(folder.url.fileName());
        QCOMPARE(names, expected);
    }
};

QTEST_GUILESS_MAIN(TestStoreStartup)
#include "tst_store_startup.moc"
