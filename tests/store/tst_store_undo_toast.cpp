#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

OperationLog logThat(bool canRedo)
{
    OperationLog log;
    log.canRedo = canRedo;
    log.canUndo = !canRedo;
    log.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/a.txt"));
    log.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Sorted/a.txt"));
    return log;
}

} // namespace

class TestStoreUndoToast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aToastNeedsAFile()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const QUuid snapshot = QUuid::createUuid();
        store.showUndoToast(2, snapshot, OperationExecutionOrigin::background);
        const ZavikUndoToastState shown = *store.undoToast();
        QCOMPARE(shown.fileCount, 2);
        QCOMPARE(shown.snapshotID, snapshot);
        QCOMPARE(shown.executionOrigin, OperationExecutionOrigin::background);
        QCOMPARE(shown.createdAt, f.time.now());

        // No file: nothing shown, and the toast on screen keeps its time.
        f.time.advance(3000);
        store.showUndoToast(0, QUuid::createUuid(), OperationExecutionOrigin::manual);
        QCOMPARE(*store.undoToast(), shown);
        f.time.advance(2500);
        QVERIFY(!store.undoToast());
    }

    // The second toast replaces the first and stays its own 5.5 s; the first one's timer clears nothing.
    void aNewerToastLastsItsFullTime()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.showUndoToast(1, QUuid::createUuid(), OperationExecutionOrigin::manual);
        const QUuid first = store.undoToast()->id;
        f.time.advance(3000);
        store.showUndoToast(4, QUuid::createUuid(), OperationExecutionOrigin::manual);
        QVERIFY(store.undoToast()->id != first);
        f.time.advance(5499);
        QCOMPARE(store.undoToast()->fileCount, 4);
        f.time.advance(1);
        QVERIFY(!store.undoToast());
    }

    // Dismissed early (or replaced by someone else): when the hide task wakes, nothing changes.
    void aDismissedToastStaysDismissed()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.showUndoToast(1, QUuid::createUuid(), OperationExecutionOrigin::manual);
        store.setUndoToast(std::nullopt);
        ZavikUndoToastState other;
        other.fileCount = 9;
        store.setUndoToast(other);
        QSignalSpy changes(&store, &ZavikStore::undoToastChanged);
        f.time.advance(6000);
        QCOMPARE(changes.size(), 0);
        QCOMPARE(*store.undoToast(), other);
    }

    // The pointer over the toast holds it however long the user takes; leaving gives it its full time again.
    // A hold or a release meant for another toast changes nothing.
    void aHeldToastStays()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.showUndoToast(3, QUuid::createUuid(), OperationExecutionOrigin::manual);
        const QUuid shown = store.undoToast()->id;
        f.time.advance(5000);
        store.holdUndoToast(QUuid::createUuid(), true);
        store.holdUndoToast(shown, true);
        f.time.advance(60'000);
        QCOMPARE(store.undoToast().value_or(ZavikUndoToastState{}).id, shown);
        store.holdUndoToast(QUuid::createUuid(), false);
        f.time.advance(60'000);
        QCOMPARE(store.undoToast().value_or(ZavikUndoToastState{}).id, shown);

        store.holdUndoToast(shown, false);
        f.time.advance(5499);
        QCOMPARE(store.undoToast().value_or(ZavikUndoToastState{}).id, shown);
        f.time.advance(1);
        QVERIFY(!store.undoToast());
        store.holdUndoToast(shown, false); // the pointer leaving a card already gone
        QVERIFY(!store.undoToast());
    }

    // After a new execution nothing older can be redone, at this launch or after the next one.
    void cuttingTheRedoHistory_data()
    {
        QTest::addColumn<bool>("redoable");
        QTest::newRow("a redoable log") << true;
        QTest::newRow("nothing to redo") << false;
    }

    void cuttingTheRedoHistory()
    {
        QFETCH(bool, redoable);
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OperationLog log = logThat(redoable);
        store.setLogs({logThat(false), log});
        PersistedAppState state;
        state.logStateOverrides = {{log.id, {false, redoable, QStringLiteral("/a"), QStringLiteral("/b/a")}}};
        bool shouldPersist = false;
        store.applyPersistedState(state, shouldPersist);
        (void)store.historicalOrganizationMetrics(); // fills the cache
        QVERIFY(store.hasHistoricalMetricsCache());
        QSignalSpy logChanges(&store, &ZavikStore::logsChanged);

        store.invalidateRedoHistory();
        QCOMPARE(logChanges.size(), redoable ? 1 : 0);
        QVERIFY(std::ranges::none_of(store.logs(), &OperationLog::canRedo));
        QVERIFY(!store.logStateOverrides()[log.id].canRedo);
        QCOMPARE(store.logStateOverrides()[log.id].sourcePath, QStringLiteral("/a"));
        QCOMPARE(store.hasHistoricalMetricsCache(), !redoable);
    }
};

QTEST_GUILESS_MAIN(TestStoreUndoToast)
#include "tst_store_undo_toast.moc"
