#include "store/support_files.h"
#include "store/support_store_process.h"

#include "persistence/operation_ledger_store.h"

#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

constexpr int fileCount = 1000;

QString fileName(int i)
{
    return QStringLiteral("file-%1.txt").arg(i, 4, 10, QLatin1Char('0'));
}

// Every item below the folders the run touches, hidden ones included, by path.
QStringList itemsBelow(const QString &folder)
{
    QStringList items;
    for (QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
         it.hasNext();)
        items.append(it.next());
    return items;
}

// Waits, running the event loop, until the launch's reconciliation has marked the killed batch interrupted.
bool waitForInterruptedBatch(const ZavikStore &store, int milliseconds)
{
    return QTest::qWaitFor(
        [&] {
            return !store.operationBatches().isEmpty() &&
                   store.operationBatches().first().status == OperationBatchStatus::interrupted;
        },
        milliseconds);
}

// Starts the store process helper on the root folder with `arguments`; its errors show in the test's.
void startHelper(QProcess &helper, const QDir &root, const QStringList &arguments)
{
    helper.setProgram(QStringLiteral(STORE_PROCESS_HELPER));
    helper.setArguments(QStringList{root.path()} + arguments);
    helper.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    helper.start();
}

} // namespace

class TestExecutionCrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A run killed half-way: at the next launch every file is in exactly one place, and every move has its
    // log, the one under way at the kill too.
    void aKilledRunLosesNoFinishedLog_data()
    {
        QTest::addColumn<int>("killAfter"); // logs printed before the kill
        QTest::newRow("early") << 430;
        QTest::newRow("half-way") << 500;
        QTest::newRow("late") << 570;
    }

    void aKilledRunLosesNoFinishedLog()
    {
        QFETCH(int, killAfter);
        QTemporaryDir rootFolder;
        const QDir root(rootFolder.path());
        root.mkpath(QStringLiteral("home"));
        qputenv("HOME", root.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_CONFIG_HOME", root.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", root.filePath(QStringLiteral("xdg-data")).toUtf8());
        root.mkpath(QStringLiteral("watched"));
        for (int folder = 0; folder < 10; ++folder)
            root.mkpath(QStringLiteral("sorted/d%1").arg(folder));
        QSet<QString> takenPaths;
        for (int i = 0; i < fileCount; ++i) {
            writeFile(root.filePath(QStringLiteral("watched/") + fileName(i)), "content " + QByteArray::number(i));
            // Some names are taken already: those files land under a numbered name.
            if (i % 37 == 0) {
                const QString taken = root.filePath(QStringLiteral("sorted/d%1/").arg(i % 10) + fileName(i));
                writeFile(taken, "taken");
                takenPaths.insert(taken);
            }
        }

        QProcess helper;
        startHelper(helper, root, {QStringLiteral("execute")});
        QVERIFY(helper.waitForStarted());
        int printed = 0;
        while (printed < killAfter) {
            if (!helper.canReadLine() && !helper.waitForReadyRead(30'000)) {
                helper.waitForFinished(1'000);
                QFAIL(qPrintable(QStringLiteral("the helper stopped printing after %1 logs (%2, exit code %3)")
                                     .arg(printed)
                                     .arg(helper.exitStatus() == QProcess::CrashExit ? QStringLiteral("crashed")
                                                                                    : QStringLiteral("exited"))
                                     .arg(helper.exitCode())));
            }
            while (helper.canReadLine()) {
                const QByteArray line = helper.readLine().trimmed();
                if (line.startsWith("done ")) printed = line.mid(5).toInt();
                QVERIFY2(line != "finished", "the run ended before it was killed");
            }
        }
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished());

        ZavikStore store(persistentStoreDependencies(root.path()));
        store.startUp();
        QVERIFY(waitForInterruptedBatch(store, 20'000));
        const OperationBatchRecord batch = store.operationBatches().first();
        const auto ledgerBatches = store.operationBatchLedgerStore()->allBatches();
        QVERIFY(ledgerBatches);
        const auto ledgerBatch = std::ranges::find(*ledgerBatches, batch.id, &OperationBatchRecord::id);
        QVERIFY(ledgerBatch != ledgerBatches->cend());
        QCOMPARE(ledgerBatch->status, OperationBatchStatus::interrupted);
        const OperationLogOutcomeCounts ledgerCounts = store.operationLedgerStore().outcomeCounts(batch.id);
        QCOMPARE(batch.completedCount, ledgerCounts.completed);
        QCOMPARE(ledgerBatch->completedCount, ledgerCounts.completed);
        QVERIFY(ledgerCounts.completed >= killAfter - 1);

        // Where each file is now, by its content; no hidden half-copy anywhere.
        QHash<QByteArray, QStringList> placesByContent;
        for (const QString &folder : {QStringLiteral("watched"), QStringLiteral("sorted")})
            for (const QString &path : itemsBelow(root.filePath(folder))) {
                QVERIFY2(!QFileInfo(path).fileName().startsWith(QLatin1Char('.')), qPrintable(path));
                if (QFileInfo(path).isFile() && !takenPaths.contains(path)) placesByContent[readFile(path)].append(path);
            }
        for (const QString &taken : std::as_const(takenPaths))
            QCOMPARE(readFile(taken), QByteArray("taken"));
        QCOMPARE(placesByContent.size(), fileCount);
        QSet<QString> atDestinations;
        for (auto places = placesByContent.cbegin(); places != placesByContent.cend(); ++places) {
            QCOMPARE(places->size(), 1);
            if (places->first().startsWith(root.filePath(QStringLiteral("sorted")))) atDestinations.insert(places->first());
        }

        // Every finished move has its log, and its file is where the log says.
        QSet<QString> loggedDestinations;
        for (const OperationLog &log : store.operationLedgerStore().loadLogs()) {
            if (log.executionBatchID != batch.id || log.outcome != OperationLogOutcome::completed) continue;
            const QString destination = log.destinationURL.toLocalFile();
            const QString source = QFileInfo(log.sourceURL.toLocalFile()).fileName();
            QCOMPARE(readFile(destination), "content " + QByteArray::number(source.mid(5, 4).toInt()));
            loggedDestinations.insert(destination);
        }
        QCOMPARE(loggedDestinations.size(), ledgerCounts.completed);
        QVERIFY(loggedDestinations.size() >= killAfter - 1);
        const QSet<QString> unlogged = atDestinations - loggedDestinations;
        qInfo("killed after %d printed: %lld moves logged, %lld without a log", printed,
              qint64(loggedDestinations.size()), qint64(unlogged.size()));
        QVERIFY((loggedDestinations - atDestinations).isEmpty());
        // The one move under way at the kill is found from the snapshot written before the run.
        QVERIFY2(unlogged.isEmpty(), qPrintable(QStringList(unlogged.cbegin(), unlogged.cend()).join(u' ')));
    }

    // A background batch killed after its 250th move: every one of those moves was recorded as it
    // completed, so after the restart all 250 are in the history and one undo brings them all back.
    void aKilledBackgroundBatchKeepsEveryFinishedMove()
    {
        constexpr int count = 500;
        constexpr int moved = 250;
        QTemporaryDir rootFolder;
        const QDir root(rootFolder.path());
        QProcess helper;
        startHelper(helper, root, {QStringLiteral("transfer"), QString::number(count), QString::number(moved + 1)});
        QVERIFY(helper.waitForStarted());
        QVERIFY(QTest::qWaitFor([&] { return helper.canReadLine(); }, 60'000));
        const QByteArray line = helper.readLine().trimmed();
        QVERIFY2(line.startsWith("batch "), line.constData());
        const QUuid batch = QUuid::fromString(QLatin1String(line.mid(6)));
        QVERIFY(!batch.isNull());

        {
            // The helper halts before its 251st move; the logs before it reach the ledger on their own. The
            // counts are plain columns, read without the key.
            const OperationLedgerStore ledger(root.filePath(QStringLiteral("data/OperationLedger")), {}, {});
            QVERIFY(QTest::qWaitFor([&] { return ledger.outcomeCounts(batch).completed == moved; }, 60'000));
        }
        ::kill(pid_t(helper.processId()), SIGKILL);
        QVERIFY(helper.waitForFinished());

        ZavikStore store(persistentStoreDependencies(root.path()));
        store.startUp();
        QVERIFY(waitForLoggedHistory(store, moved));
        QCOMPARE(std::ranges::count_if(store.logs(),
                                       [&](const OperationLog &log) {
                                           return log.executionBatchID == batch && log.canUndo &&
                                                  log.outcome == OperationLogOutcome::completed;
                                       }),
                 moved);
        QCOMPARE(QDir(root.filePath(QStringLiteral("home/Sorted"))).entryList(QDir::Files).size(), moved);

        store.undoLast();
        QVERIFY(QTest::qWaitFor([&] { return !store.isUndoRedoInFlight(); }, 60'000));
        QCOMPARE(QDir(root.filePath(QStringLiteral("home/Sorted"))).entryList(QDir::Files).size(), 0);
        QCOMPARE(QDir(root.filePath(QStringLiteral("home/Downloads"))).entryList(QDir::Files).size(), count);
    }

    // A burst of new files filed in the background, the process killed as it begins one move (no waiting
    // for the ledger to catch up): after the restart every file away from Downloads has its log, also one
    // that landed under a numbered name beside a stranger's file, and one undo brings every one back.
    void aKilledBackgroundBurstLeavesNoMoveUnrecorded_data()
    {
        QTest::addColumn<int>("kill"); // the file whose move the process dies at
        QTest::newRow("after the first file") << 2;
        QTest::newRow("after 250 of 500") << 251;
        QTest::newRow("before the last file") << 500;
    }

    void aKilledBackgroundBurstLeavesNoMoveUnrecorded()
    {
        QFETCH(int, kill);
        constexpr int count = 500;
        QTemporaryDir rootFolder;
        const QDir root(rootFolder.path());
        QProcess helper;
        startHelper(helper, root, {QStringLiteral("background"), QString::number(count), QString::number(kill)});
        QVERIFY(helper.waitForStarted());
        QVERIFY(helper.waitForFinished(120'000));
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);

        const QDir filed(root.filePath(QStringLiteral("home/Documents/PDF")));
        const QDir downloads(root.filePath(QStringLiteral("home/Downloads")));
        const QByteArray stranger("a stranger's file");
        QSet<QString> moved; // where the burst's files are now, away from Downloads
        QStringList strangers;
        for (const QString &name : filed.entryList(QDir::Files)) {
            if (readFile(filed.filePath(name)) == stranger)
                strangers.append(name);
            else
                moved.insert(filed.filePath(name));
        }
        QCOMPARE(moved.size(), kill - 1);
        QCOMPARE(downloads.entryList(QDir::Files).size(), count - moved.size());

        ZavikStore store(persistentStoreDependencies(root.path()));
        store.startUp();
        QVERIFY(waitForInterruptedBatch(store, 60'000));
        const QUuid batch = store.operationBatches().first().id;
        QSet<QString> logged;
        for (const OperationLog &log : store.logs()) {
            if (log.executionBatchID != batch || log.outcome != OperationLogOutcome::completed) continue;
            QVERIFY(log.canUndo);
            const QString destination = log.destinationURL.toLocalFile();
            // Each log names the file that lies where it says.
            QCOMPARE(readFile(destination), "%PDF-1.4 " + log.sourceURL.fileName().toUtf8());
            logged.insert(destination);
        }
        const QSet<QString> unlogged = moved - logged;
        QVERIFY2(unlogged.isEmpty(), qPrintable(QStringList(unlogged.cbegin(), unlogged.cend()).join(u' ')));
        QCOMPARE(logged.size(), moved.size());
        QCOMPARE(store.operationBatches().first().completedCount, qint64(moved.size()));

        store.undoLast();
        QVERIFY(QTest::qWaitFor([&] { return !store.isUndoRedoInFlight(); }, 60'000));
        QCOMPARE(downloads.entryList(QDir::Files).size(), count);
        QCOMPARE(filed.entryList(QDir::Files), strangers);
        for (const QString &name : std::as_const(strangers))
            QCOMPARE(readFile(filed.filePath(name)), stranger);
    }
};

QTEST_GUILESS_MAIN(TestExecutionCrash)
#include "tst_execution_crash.moc"
