/*
 * Kills a helper process in the middle of an undo and checks that disk, ledgers and log state
 * still fit together afterwards. The stages share one temporary root: a helper files the batch, a
 * store opened here records the ledgers as a baseline, a second helper undoes until it is killed,
 * and a fresh store reads what is left. Each stage has to end before the next opens the same root.
 * That last store then undoes the rest.
 */
#include "store/support_persistent_store.h"

#include <QProcess>
#include <QtTest>

namespace {

constexpr int batchSize = 1000;

QString helper()
{
    return QStringLiteral(STORE_PROCESS_HELPER);
}

// "id:canUndo" per ledger row: what an undo must leave as it was.
QStringList ledgerRows(ZavikStore &store)
{
    QStringList rows;
    for (const OperationLog &log : store.operationLedgerStore().loadLogs())
        rows.append(log.id.toString() + QLatin1Char(':') + QString::number(log.canUndo) +
                    zavik::urlPath(log.sourceURL) + zavik::urlPath(log.destinationURL));
    // Sorted, so that two readings compare equal whatever order the ledger returns its rows in.
    rows.sort();
    return rows;
}

QList<OperationBatchRecord> batches(ZavikStore &store)
{
    return store.operationBatchLedgerStore()->allBatches().value_or(QList<OperationBatchRecord>());
}

} // namespace

class TestUndoCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Killed half-way through undoing a finished batch, three times over: after a restart every file is
    // in one place, the ledgers are as the execution left them, the state is behind the disk by at most
    // one slice, and a second undo brings every file home.
    void killedHalfWay_data()
    {
        // Where the walk stands when it is killed: just into a slice, in its middle, at its last file.
        QTest::addColumn<int>("stop");
        // With a batch of 1000 the stops are 501, 550 and 600, beyond the 500 undone files the
        // test waits for before it kills.
        QTest::addRow("round 1") << batchSize / 2 + 1;
        QTest::addRow("round 2") << batchSize / 2 + 50;
        QTest::addRow("round 3") << batchSize / 2 + 100;
    }

    void killedHalfWay()
    {
        QTemporaryDir root;
        QProcess prepare;
        prepare.start(helper(), {root.path(), QStringLiteral("prepare"), QString::number(batchSize)});
        QVERIFY(prepare.waitForFinished(300'000));
        QCOMPARE(prepare.exitCode(), 0);

        QStringList rowsBefore;
        QList<OperationBatchRecord> batchesBefore;
        {
            // The inner scope destroys this store before the undo helper opens the same root.
            ZavikStore store(persistentStoreDependencies(root.path()));
            store.startUp();
            QVERIFY(waitForLoggedHistory(store, batchSize));
            rowsBefore = ledgerRows(store);
            batchesBefore = batches(store);
            store.prepareForTermination();
        }
        QCOMPARE(rowsBefore.size(), batchSize);

        QProcess undo;
        QFETCH(int, stop);
        undo.start(helper(), {root.path(), QStringLiteral("undo"), QString::number(batchSize), QString::number(stop)});
        int undone = 0;
        while (undone < batchSize / 2) {
            // Fails with the helper's error output if it has ended and no complete line is left to
            // read.
            QVERIFY2(undo.state() != QProcess::NotRunning || undo.canReadLine(), undo.readAllStandardError());
            // Waits only when no complete line is buffered, since waitForReadyRead() blocks until
            // new data comes.
            if (!undo.canReadLine() && !undo.waitForReadyRead(120'000)) QFAIL("the undo did not report progress");
            while (undo.canReadLine()) {
                const QByteArray line = undo.readLine().trimmed();
                // The prefix is seven characters long, so "undone 500" gives 500 and ends the
                // outer loop.
                if (line.startsWith("undone ")) undone = line.mid(7).toInt();
            }
        }
        undo.kill();
        QVERIFY(undo.waitForFinished(30'000));

        const QDir home(root.filePath(QStringLiteral("home")));
        ZavikStore store(persistentStoreDependencies(root.path()));
        store.startUp();
        QVERIFY(waitForLoggedHistory(store, batchSize));
        QCOMPARE(ledgerRows(store), rowsBefore);
        QCOMPARE(batches(store), batchesBefore);
        int atSource = 0;
        int behind = 0;
        for (const OperationLog &log : store.logs()) {
            const bool home = QFileInfo::exists(zavik::urlPath(log.sourceURL));
            const bool sorted = QFileInfo::exists(zavik::urlPath(log.destinationURL));
            // For two flags, unequal means exactly one is true: the file is neither lost nor
            // present twice.
            QVERIFY2(home != sorted, qPrintable(log.sourceURL.toString())); // exactly once
            atSource += home;
            // Checked in one direction only: a file may be home before its log says so, and those
            // are counted in `behind`.
            if (log.canRedo) QVERIFY2(home, qPrintable(log.sourceURL.toString()));
            if (log.canUndo && home) ++behind;
        }
        qInfo("killed with %d reported undone; %d files home, %d of them still marked undoable", undone, atSource,
              behind);
        // The disk may be ahead of the last progress line read but not behind it; fewer than 1000
        // files home shows that the kill came before the end.
        QVERIFY(atSource >= undone && atSource < batchSize);
        QVERIFY2(behind <= ZavikStore::undoRedoSliceLogs, qPrintable(QString::number(behind)));

        store.undoLast();
        QVERIFY(QTest::qWaitFor([&store] { return !store.isUndoRedoInFlight(); }, 300'000));
        QCOMPARE(home.entryList(QDir::Files, QDir::Name).size(), 0);
        QCOMPARE(QDir(home.filePath(QStringLiteral("Downloads"))).entryList(QDir::Files).size(), batchSize);
        QCOMPARE(QDir(home.filePath(QStringLiteral("Sorted"))).entryList(QDir::Files).size(), 0);
        store.prepareForTermination();
    }
};

QTEST_GUILESS_MAIN(TestUndoCrash)
#include "tst_undo_crash.moc"
