/*
 * Runs the store's clean-up of empty folders on real directories under a temporary root, then
 * compares the result, status line, last error, undo toast, batch, logs and Trash contents with
 * what the row expects. CleanupFixture sets up the store and makes the folders; cleanUp() takes a
 * row from cleanUp_data(), spoils what the row asks for, such as the snapshot directory, and waits
 * for the returned future. Two smaller tests look at the plan made for one folder, and at the life
 * of the undo toast with the clearing of redo marks.
 */
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"

#include <QDirIterator>
#include <QtTest>

#include <cerrno>

// QTest keeps column values by their meta-type, so the type is declared for it; this must stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<OperationBatchStatus>)

namespace {

// A store in English whose Trash lies in its temporary folder. Folders are old enough for preparation
// unless `fresh`; file steps on a path ending in one of `failing` fail with EACCES.
struct CleanupFixture {
    // Must stay above `store`: members are initialised in the order they are declared, and the
    // reference is bound to *f.store.
    StoreFixture f;
    ZavikStore &store;

    CleanupFixture(bool fresh, QStringList failing)
        : f([fresh, failing](ZavikStoreDependencies &dependencies) {
              // The folders are made now, by the real clock: a day later they are no longer new.
              if (!fresh) dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
              // `failing` is captured by value, as this function is still called after the
              // constructor's argument is gone.
              dependencies.fileFaults = [failing](zavik::FileManager::Step, const QString &path) {
                  return std::ranges::any_of(failing, [&](const QString &end) { return path.endsWith(end); }) ? EACCES
                                                                                                              : 0;
              };
          }),
          store(*f.store)
    {
        // The variable belongs to the whole process, so each fixture points it at its own root
        // again, before the store is started.
        qputenv("XDG_DATA_HOME", f.root.filePath(QStringLiteral("xdg-data")).toUtf8());
        store.setAppLanguage(ZavikLanguage::english);
        store.startUp();
    }

    QString downloads(const QString &name = {}) const
    {
        return f.root.filePath(QStringLiteral("home/Downloads/")) + name;
    }

    // Makes the folder on disk as well, with Downloads as the scanned root. No date is given;
    // planForOneFolder() builds its record by hand to test one.
    EmptyFolderRecord record(const QString &name) const
    {
        QDir().mkpath(downloads(name));
        return {QUrl::fromLocalFile(downloads(name)), QUrl::fromLocalFile(downloads()), std::nullopt};
    }

    // Names are sorted because a directory iterator promises no order, and the rows list theirs
    // alphabetically. When the Trash was never made, the iterator finds nothing and the list is
    // empty.
    QStringList trashed() const
    {
        QStringList names;
        QDirIterator it(f.root.filePath(QStringLiteral("xdg-data/Trash/files")), QDir::Dirs | QDir::NoDotAndDotDot);
        while (it.hasNext())
            names.append(QFileInfo(it.next()).fileName());
        names.sort();
        return names;
    }
};

// Keeps the event loop running while it waits, so that work which returns to the main thread can
// finish. A timeout ends the program through qFatal, because QVERIFY returns without a value and
// this function must return one.
template <typename T> T waitFor(QFuture<T> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10'000)) qFatal("the clean-up did not finish");
    return future.result();
}

} // namespace

class TestStoreEmptyFolderCleanup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Refusals are told in the status line, failures in lastError with the status left as it was;
    // an empty choice is told nowhere. The result is true only in rows where a folder moved and no
    // move failed.
    void cleanUp_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<QString>("refilled"); // a folder that gains a file after the scan
        QTest::addColumn<bool>("snapshotBroken");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("status"); // empty: unchanged
        QTest::addColumn<QString>("error");  // how lastError begins; empty: none
        QTest::addColumn<std::optional<OperationBatchStatus>>("batch");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<int>("toast"); // its file count; 0: none

        const QStringList none;
        const std::optional<OperationBatchStatus> noBatch;
        const QString failed = QStringLiteral("Empty folder cleanup failed: ");
        QTest::newRow("two folders") << QStringList{"a", "b"} << none << false << false << QString() << false << true
                                     << QStringLiteral("Moved 2 empty folders to Trash") << QString()
                                     << std::optional(OperationBatchStatus::completed) << QStringList{"a", "b"} << 2;
        QTest::newRow("busy") << QStringList{"a"} << none << true << false << QString() << false << false
                              << QStringLiteral("Organizing is in progress. Please try again shortly.") << QString()
                              << noBatch << none << 0;
        QTest::newRow("nothing chosen") << none << none << false << false << QString() << false << false << QString()
                                        << QString() << noBatch << none << 0;
        QTest::newRow("folders too new")
            << QStringList{"a", "b"} << none << false << true << QString() << false << false
            << QStringLiteral("2 empty folders not moved to Trash: Skipped · new folder, not yet confirmed") << QString()
            << noBatch << none << 0;
        // One skipped folder does not spoil the batch: of two, one moves, the batch is completed
        // and the toast counts 1.
        QTest::newRow("a folder gained a file")
            << QStringList{"a", "b"} << none << false << false << QStringLiteral("b") << false << true
            << QStringLiteral("Moved 1 empty folder to Trash") << QString()
            << std::optional(OperationBatchStatus::completed) << QStringList{"a"} << 1;
        QTest::newRow("the only folder gained a file")
            << QStringList{"a"} << none << false << false << QStringLiteral("a") << false << false
            << QStringLiteral("1 empty folder not moved to Trash: Skipped · folder is no longer empty") << QString()
            << noBatch << none << 0;
        // The folder that could be moved stays in the Trash, but after a failure no toast is
        // shown: 1 moved, toast 0.
        QTest::newRow("one move fails") << QStringList{"a", "broken"} << QStringList{"broken"} << false << false
                                        << QString() << false << false << QString() << failed
                                        << std::optional(OperationBatchStatus::partialFailed) << QStringList{"a"} << 0;
        QTest::newRow("every move fails")
            << QStringList{"broken"} << QStringList{"broken"} << false << false << QString() << false << false
            << QString() << failed << std::optional(OperationBatchStatus::failed) << none << 0;
        // Without a snapshot the clean-up fails before a batch is opened, so the folder does not
        // reach the Trash.
        QTest::newRow("no snapshot") << QStringList{"a"} << none << false << false << QString() << true << false
                                     << QString() << failed << noBatch << none << 0;
    }

    void cleanUp()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, failing);
        QFETCH(bool, busy);
        QFETCH(bool, fresh);
        QFETCH(QString, refilled);
        QFETCH(bool, snapshotBroken);
        QFETCH(bool, result);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(std::optional<OperationBatchStatus>, batch);
        QFETCH(QStringList, moved);
        QFETCH(int, toast);

        CleanupFixture c(fresh, failing);
        QList<EmptyFolderRecord> records;
        for (const QString &name : folders)
            records.append(c.record(name));
        // Done after the records are made, so the list handed over still calls the folder empty
        // and only a new look at the disk can tell otherwise.
        if (!refilled.isEmpty()) {
            QFile file(c.downloads(refilled + QStringLiteral("/new.txt")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (snapshotBroken) {
            // Removing the directory would not be enough, as it could be made again; a plain file
            // of the same name prevents that.
            QDir(c.f.dataPath(QStringLiteral("Snapshots"))).removeRecursively();
            QFile blocker(c.f.dataPath(QStringLiteral("Snapshots")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        c.store.setIsApplyingPlans(busy);
        c.store.setLastError(std::nullopt);
        const QString statusBefore = c.store.statusMessage();
        const qsizetype batchesBefore = c.store.operationBatches().size();

        QCOMPARE(waitFor(c.store.cleanEmptyFolders(records)), result);

        QCOMPARE(c.store.statusMessage(), status.isEmpty() ? statusBefore : status);
        // Only the beginning is compared, as the rest depends on the cause. For an empty `error`
        // left(0) matches any text, so the next line checks that no error is set.
        QCOMPARE(c.store.lastError().value_or(QString()).left(error.size()), error);
        QCOMPARE(c.store.lastError().has_value(), !error.isEmpty());
        // A refused call must leave the flag of the operation already running; in the other rows
        // the flag must be down once the clean-up is over.
        QCOMPARE(c.store.isApplyingPlans(), busy);
        QCOMPARE(c.trashed(), moved);
        QCOMPARE(c.store.undoToast() ? c.store.undoToast()->fileCount : 0, qint64(toast));
        // The toast says what was done to what, as the status line does.
        if (toast) QCOMPARE(c.store.undoToast()->title(ZavikLanguage::english), status);
        if (!refilled.isEmpty()) QVERIFY(QFile::exists(c.downloads(refilled + QStringLiteral("/new.txt"))));
        if (!batch) {
            QCOMPARE(c.store.operationBatches().size(), batchesBefore);
            return;
        }
        QCOMPARE(c.store.operationBatches().size(), batchesBefore + 1);
        const OperationBatchRecord &closed = c.store.operationBatches().first();
        QCOMPARE(closed.status, *batch);
        QCOMPARE(closed.origin, OperationExecutionOrigin::manual);
        QVERIFY(closed.snapshotID.has_value());
        const OperationLogOutcomeCounts counts = c.store.operationLogCounts(closed.id);
        QCOMPARE(closed.completedCount, qint64(moved.size()));
        QCOMPARE(counts.completed, int(moved.size()));
        QCOMPARE(closed.failedCount, qint64(counts.failed));
        // Each folder handed in ends in one of the three counts: with "b" refilled that is 1 + 0 +
        // 1 = 2.
        QCOMPARE(closed.completedCount + closed.failedCount + closed.skippedCount, qint64(folders.size()));
        if (!refilled.isEmpty()) {
            const auto skipped =
                std::ranges::find(c.store.logs(), OperationLogOutcome::skipped, &OperationLog::outcome);
            QVERIFY(skipped != c.store.logs().end());
            QCOMPARE(skipped->sourceURL.toLocalFile(), c.downloads(refilled));
            QCOMPARE(skipped->summary, QStringLiteral("Skipped · folder is no longer empty"));
        }
    }

    // The plan names the scan's root, not the folder, and points into the home Trash.
    void planForOneFolder()
    {
        CleanupFixture c(false, {});
        const QDateTime date(QDate(2026, 1, 2), QTime(3, 4), Qt::UTC);
        // The path holds a "/./" that the plan must drop, and the folder is not made on disk here,
        // as the plan can be built without it.
        const EmptyFolderRecord record{QUrl::fromLocalFile(c.downloads(QStringLiteral("x/./old"))),
                                       QUrl::fromLocalFile(c.downloads()), date};
        const OrganizationPlan plan = c.store.emptyFolderCleanupPlan(record);
        QCOMPARE(plan.note, QStringLiteral("Empty folder cleanup · Downloads"));
        QCOMPARE(plan.actionKind, RuleActionKind::moveToTrash);
        QCOMPARE(plan.origin, OrganizationPlanOrigin::manual);
        QCOMPARE(plan.sourceURL.toLocalFile(), c.downloads(QStringLiteral("x/old")));
        QCOMPARE(plan.destinationURL.toLocalFile(), c.f.root.filePath(QStringLiteral("xdg-data/Trash/files/old")));
        QCOMPARE(plan.file.name, QStringLiteral("old"));
        QCOMPARE(plan.file.folderURL.toLocalFile(), c.downloads(QStringLiteral("x")));
        QCOMPARE(plan.file.modifiedAt, date);
        QVERIFY(!plan.file.projectContext.isInProject);
        QVERIFY(!plan.rule);
    }

    // The toast goes 5.5 s after it came, unless a newer one took its place; a redo cut clears every redo.
    void toastAndRedoCut()
    {
        CleanupFixture c(false, {});
        c.store.showUndoToast(0, QUuid::createUuid(), OperationExecutionOrigin::manual);
        QVERIFY(!c.store.undoToast());
        c.store.showUndoToast(3, QUuid::createUuid(), OperationExecutionOrigin::manual);
        // The first toast would go at 5,500 ms. The second comes at 3,000 and must still be there
        // at 8,499, so the first one's timer may not remove it; it goes at 8,500.
        c.f.time.advance(3000);
        c.store.showUndoToast(2, QUuid::createUuid(), OperationExecutionOrigin::manual);
        c.f.time.advance(5499);
        QCOMPARE(c.store.undoToast()->fileCount, qint64(2));
        c.f.time.advance(1);
        QVERIFY(!c.store.undoToast());

        OperationLog redoable;
        redoable.canRedo = true;
        c.store.setLogs({redoable, OperationLog()});
        c.store.invalidateRedoHistory();
        QVERIFY(std::ranges::none_of(c.store.logs(), &OperationLog::canRedo));
    }
};

QTEST_GUILESS_MAIN(TestStoreEmptyFolderCleanup)
#include "tst_store_empty_folder_cleanup.moc"
