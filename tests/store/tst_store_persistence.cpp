/*
 * Checks when a store's state reaches the disk and what is in it: after an explicit save, after a
 * debounced request, after a failed write and on quitting. The tests move the fixture's clock by
 * hand and call settle() to let queued writes finish, so a delay is checked to the millisecond.
 * The result is read either as raw bytes of the state file or through a reopened store.
 */
#include "store/support_store_fixture.h"

#include <QFile>
#include <QtTest>

namespace {

// Reopening replaces the fixture's store, so a caller must go through f.store afterwards, not
// through a reference taken earlier. If either layer of the loaded result is empty, a default
// state comes back instead of a failure here.
PersistedAppState savedState(StoreFixture &f)
{
    const auto loaded = f.reopen().stateStore().load(false);
    return loaded && *loaded ? **loaded : PersistedAppState();
}

} // namespace

class TestStorePersistence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSavedStateFollowsTheStore()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        store.setKeepMenuBarItemVisible(false);
        store.setSidebarDockSide(SidebarDockSide::left);
        store.setSidebarScreenNumber(3);
        store.saveState();
        f.settle();
        const PersistedAppState saved = savedState(f);
        QVERIFY(saved.keepMenuBarItemVisible); // the only way back into the app stays
        QCOMPARE(saved.sidebarDockSide, SidebarDockSide::left);
        QCOMPARE(saved.sidebarScreenNumber, std::optional<qint64>(3));
        QCOMPARE(saved.folders.size(), 2);
        QVERIFY(saved.backgroundRulePermissionsRepaired);
    }

    // The debounced save waits 350 ms after the last request; an explicit save takes its place.
    void debouncedSave_data()
    {
        QTest::addColumn<bool>("explicitSecond");
        QTest::addColumn<int>("writtenAfter"); // milliseconds after the second call

        // The second request restarts the wait: the write is due at 100 + 350 = 450 ms, not at 350
        // ms.
        QTest::newRow("two requests 100 ms apart") << false << 350;
        QTest::newRow("a save 100 ms after a request") << true << 0;
    }

    void debouncedSave()
    {
        QFETCH(bool, explicitSecond);
        QFETCH(int, writtenAfter);
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        f.settle();
        const QString path = store.stateStore().encryptedStatePath();
        // No setting is changed after this read, so the test relies on a new write leaving
        // different bytes even then.
        const QByteArray first = StoreFixture::fileBytes(path);
        QVERIFY(!first.isEmpty());

        store.scheduleOperationStateSave();
        f.time.advance(100);
        if (explicitSecond)
            store.saveState();
        else
            store.scheduleOperationStateSave();
        if (writtenAfter > 0) {
            // At 349 ms after the second request, 449 ms have passed since the first, so a timer
            // left over from the first would have written by now.
            f.time.advance(writtenAfter - 1);
            f.settle();
            QCOMPARE(StoreFixture::fileBytes(path), first);
            f.time.advance(1);
        }
        f.settle();
        const QByteArray second = StoreFixture::fileBytes(path);
        QVERIFY(second != first);
        // Long enough for a replaced request to show itself: after an explicit save, the earlier
        // request would have come due 250 ms later.
        f.time.advance(1000);
        f.settle();
        QCOMPARE(StoreFixture::fileBytes(path), second); // and nothing after it
    }

    void aFailedSaveIsReportedUntilTheNextOneSucceeds()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        f.settle();
        QVERIFY(store.hasKeychainAccess());
        // A folder where the file goes: the write fails whoever runs the test.
        const QString path = store.stateStore().encryptedStatePath();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir().mkdir(path));
        store.saveState();
        f.settle();
        // A plain write failure also clears the access flag, though nothing happened to the
        // keychain itself.
        QVERIFY(!store.hasKeychainAccess());
        QVERIFY(store.keychainAccessErrorMessage());
        QVERIFY(store.lastError());
        QVERIFY2(store.lastError()->startsWith(QStringLiteral("Could not save Zavik state: ")),
                 qPrintable(*store.lastError()));
        QVERIFY(store.lastError()->size() > QStringLiteral("Could not save Zavik state: ").size());

        QVERIFY(QDir().rmdir(path));
        store.saveState();
        f.settle();
        QVERIFY(store.hasKeychainAccess());
        QVERIFY(!store.keychainAccessErrorMessage());
        // Read last, because savedState() reopens the store the checks above still use.
        QCOMPARE(savedState(f).appLanguage, ZavikLanguage::english);
    }

    // Quitting right after an execution: the waiting debounced save and the queued ledger append both
    // reach the disk before the process goes.
    void quittingWritesWhatWasWaiting()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        f.settle();
        store.setSidebarDockSide(SidebarDockSide::left);
        store.scheduleOperationStateSave();
        // Only 100 of the 350 ms have passed, so the save is still waiting. With no settle()
        // before the store is reopened, prepareForTermination() itself has to write both the state
        // and the log.
        f.time.advance(100);
        OperationLog log;
        log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"));
        log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/tmp/b/a.txt"));
        store.operationLedgerStore().appendAsynchronously(log);
        store.prepareForTermination();

        QCOMPARE(savedState(f).sidebarDockSide, SidebarDockSide::left);
        const QList<OperationLog> ledger = f.store->operationLedgerStore().loadLogs();
        QCOMPARE(ledger.size(), 1);
        QCOMPARE(ledger.first().id, log.id);
    }
};

QTEST_GUILESS_MAIN(TestStorePersistence)
#include "tst_store_persistence.moc"
