#include "store/support_background_rule.h"
#include "store/support_store_fixture.h"

#include "persistence/local_sealing.h"
#include "persistence/operation_batch_ledger_store.h"
#include "persistence/operation_ledger_store.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// What a browser does: the download grows under a temporary name and is renamed when complete.
void saveAtomically(const QString &path, const QByteArray &bytes)
{
    const QString partial = path + QStringLiteral(".part");
    QFile file(partial);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    QVERIFY(QFile::rename(partial, path));
}

} // namespace

// A PDF saved into a watched Downloads folder is moved by background automation, logged in the ledger
// and undone, with nothing but files on disk to drive it.
class TestBackgroundAutomation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedPdfsAreMovedLoggedAndUndone()
    {
        QTemporaryDir root;
        const QDir folder(root.path());
        QVERIFY(folder.mkpath(QStringLiteral("home/Downloads")));
        qputenv("HOME", folder.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_HOME", folder.filePath(QStringLiteral("data")).toUtf8());
        qputenv("XDG_CONFIG_HOME", folder.filePath(QStringLiteral("config")).toUtf8());
        const QString downloads = folder.filePath(QStringLiteral("home/Downloads/"));
        const QString dataDirectory = folder.filePath(QStringLiteral("data/Zavik"));

        ZavikStoreDependencies dependencies;
        dependencies.dataDirectory = dataDirectory;
        dependencies.keyStore = std::make_shared<zavik::MemoryKeyStore>();
        keepToTheTestFolder(dependencies, root.path());
        dependencies.makeFolderMonitor = {}; // the real one, on inotify
        // Preparation leaves folders made in the last day alone, and this Downloads is seconds old: the
        // store lives two days ahead.
        dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
        ZavikStore store(std::move(dependencies));
        store.startUp();
        store.setRules({pdfToFolderRule()});
        store.startBackgroundAutomation();
        QVERIFY(store.isBackgroundAutomationRunning());

        // The watches are in place once a probe file is seen; they are set up on the monitor's own
        // thread, so the probe is written again until one of its writes is reported.
        const auto probeSeen = [&store] {
            return std::ranges::any_of(store.monitorEvents(),
                                       [](const MonitorEvent &event) { return event.fileName == u"ready.txt"; });
        };
        for (int attempt = 0; attempt < 20 && !probeSeen(); ++attempt) {
            QFile probe(downloads + QStringLiteral("ready.txt"));
            QVERIFY(probe.open(QIODevice::WriteOnly));
            probe.write(QByteArray::number(attempt));
            probe.close();
            if (QTest::qWaitFor(probeSeen, 1'000)) break;
        }
        QVERIFY(probeSeen());

        QElapsedTimer sinceWritten;
        sinceWritten.start();
        const QByteArray saved(20'000, 'a');
        saveAtomically(downloads + QStringLiteral("saved.pdf"), saved);
        QByteArray chunked;
        QFile growing(downloads + QStringLiteral("chunked.pdf"));
        QVERIFY(growing.open(QIODevice::WriteOnly));
        for (const char chunk : {'x', 'y', 'z'}) {
            if (!chunked.isEmpty()) QTest::qWait(500);
            const QByteArray part(100'000, chunk);
            QCOMPARE(growing.write(part), part.size());
            QVERIFY(growing.flush());
            chunked += part;
        }
        growing.close();

        const QString sorted = downloads + QStringLiteral("PDF/");
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(sorted + QStringLiteral("saved.pdf")) &&
                                     QFile::exists(sorted + QStringLiteral("chunked.pdf")),
                                 20'000);
        qInfo("both PDFs moved %lld ms after they were written", qlonglong(sinceWritten.elapsed()));
        QCOMPARE(StoreFixture::fileBytes(sorted + QStringLiteral("chunked.pdf")), chunked);
        QCOMPARE(StoreFixture::fileBytes(sorted + QStringLiteral("saved.pdf")), saved);
        QVERIFY(!QFile::exists(downloads + QStringLiteral("chunked.pdf")));

        // The ledger as the next launch reads it.
        QTRY_VERIFY_WITH_TIMEOUT(store.backgroundPlanApplyTasks().isEmpty(), 10'000);
        const QFuture<void> written = store.ledgerWritesSettled();
        QTRY_VERIFY_WITH_TIMEOUT(written.isFinished(), 10'000);
        OperationLedgerStore ledger(dataDirectory + QStringLiteral("/OperationLedger"),
                                    zavik::LocalSealing::encrypt(store.secureStorage()),
                                    zavik::LocalSealing::decrypt(store.secureStorage()));
        auto batchLedger = OperationBatchLedgerStore::open(dataDirectory + QStringLiteral("/OperationBatches"));
        QVERIFY(batchLedger);
        const auto batches = (*batchLedger)->allBatches();
        QVERIFY(batches);
        QStringList logged;
        for (const OperationLog &log : ledger.loadLogs()) {
            QCOMPARE(log.outcome, OperationLogOutcome::completed);
            QCOMPARE(log.executionOrigin, OperationExecutionOrigin::background);
            logged.append(QFileInfo(log.sourceURL.toLocalFile()).fileName());
            const auto batch = std::ranges::find(*batches, log.executionBatchID, [](const OperationBatchRecord &b) {
                return std::optional(b.id);
            });
            QVERIFY(batch != batches->end());
            QCOMPARE(batch->status, OperationBatchStatus::completed);
            QCOMPARE(batch->origin, OperationExecutionOrigin::background);
        }
        logged.sort();
        QCOMPARE(logged, (QStringList{"chunked.pdf", "saved.pdf"}));

        // One undo per transaction: the two files may have settled in one run or in two.
        for (int undo = 0; undo < 2 && !(QFile::exists(downloads + QStringLiteral("saved.pdf")) &&
                                         QFile::exists(downloads + QStringLiteral("chunked.pdf")));
             ++undo) {
            store.undoLast();
            QTRY_VERIFY_WITH_TIMEOUT(!store.isUndoRedoInFlight(), 10'000);
        }
        QVERIFY(QFile::exists(downloads + QStringLiteral("saved.pdf")));
        QVERIFY(QFile::exists(downloads + QStringLiteral("chunked.pdf")));

        // The files put back are the program's own doing: automation must not take them again.
        QTest::qWait(6'000);
        QVERIFY(QFile::exists(downloads + QStringLiteral("saved.pdf")));
        QVERIFY(QFile::exists(downloads + QStringLiteral("chunked.pdf")));
        QVERIFY(!QFile::exists(sorted + QStringLiteral("saved.pdf")));
        store.prepareForTermination();
    }
};

QTEST_GUILESS_MAIN(TestBackgroundAutomation)
#include "tst_background_automation.moc"
