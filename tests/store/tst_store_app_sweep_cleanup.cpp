/*
 * Runs the store's App Sweep clean-up on real files in a temporary folder and checks what it
 * leaves behind: the result, status, error, batch, logs, review, and the files in the Trash. The
 * fixture makes leftovers below home/.config and points the Trash at its own xdg-data folder; a
 * test ticks some of them by path, starts the clean-up and lets waitFor run events until it ends.
 * Further tests read the plans built for a record, undo a clean-up and replace the review while
 * one runs.
 */
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"

#include <QDirIterator>
#include <QtTest>

#include <cerrno>

// These types serve as columns of the test data, so the meta-type system has to know them.
Q_DECLARE_METATYPE(std::optional<OperationBatchStatus>)
Q_DECLARE_METATYPE(ZavikLanguage)

namespace {

// A store in English whose Trash lies in its temporary folder; leftovers are old enough for preparation
// unless `fresh`. File steps on a path ending in one of `failing` fail with EACCES.
struct CleanupFixture {
    StoreFixture f;
    ZavikStore &store;

    explicit CleanupFixture(QStringList failing, bool fresh = false)
        : f([failing, fresh](ZavikStoreDependencies &dependencies) {
              // The folders are made now, by the real clock: a day later they are no longer new.
              if (!fresh) dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
              // 0 lets the step go on. Only the end of the path is compared, so "a2" would also
              // hit a file called "data2"; names in a row must differ at their ends.
              dependencies.fileFaults = [failing](zavik::FileManager::Step, const QString &path) {
                  return std::ranges::any_of(failing, [&](const QString &end) { return path.endsWith(end); }) ? EACCES
                                                                                                              : 0;
              };
          }),
          store(*f.store)
    {
        // Needs f's root folder, so it can only follow f's construction, and it comes before
        // startUp. The variable belongs to the whole process; each new fixture points it to its
        // own folder.
        qputenv("XDG_DATA_HOME", f.root.filePath(QStringLiteral("xdg-data")).toUtf8());
        store.setAppLanguage(ZavikLanguage::english);
        store.startUp();
    }

    // The record of `id` with one leftover per name, made in the configuration folder: a file, or a folder
    // holding one when the name ends with "/".
    AppResidualRecord record(const QString &id, const QStringList &names) const
    {
        AppResidualRecord record{id, id, {}};
        for (const QString &name : names) {
            const bool isFolder = name.endsWith(u'/');
            // "NoteTaker/" becomes home/.config/NoteTaker with a file named state inside, and the
            // item points to the folder. Any other name is itself the file.
            const QString path = f.root.filePath(QStringLiteral("home/.config/") + name.chopped(isFolder ? 1 : 0));
            QDir().mkpath(isFolder ? path : QFileInfo(path).path());
            QFile file(isFolder ? path + QStringLiteral("/state") : path);
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write a leftover");
            AppResidualItem item;
            item.url = QUrl::fromLocalFile(path);
            item.byteSize = 1;
            record.items.append(item);
        }
        return record;
    }

    QStringList trashed() const
    {
        QStringList names;
        // Lists plain files directly in the folder, neither folders nor what they hold, and gives
        // an empty list when there is no Trash yet.
        QDirIterator it(f.root.filePath(QStringLiteral("xdg-data/Trash/files")), QDir::Files);
        while (it.hasNext())
            names.append(QFileInfo(it.next()).fileName());
        // Directory order is arbitrary, so the expected names in the tables have to be sorted too.
        names.sort();
        return names;
    }
};

template <typename T> T waitFor(QFuture<T> future)
{
    // Processes events while it waits, so that steps which must run on this thread can finish;
    // calling result() straight away would block them. A timeout ends the whole program, as there
    // is no value to return.
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10'000)) qFatal("the clean-up did not finish");
    return future.result();
}

} // namespace

class TestStoreAppSweepCleanup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanUp_data()
    {
        QTest::addColumn<QStringList>("ticked");   // of "a1", "a2" (record a) and "b1" (record b)
        QTest::addColumn<QStringList>("vanished"); // removed after the scan
        QTest::addColumn<QStringList>("failing");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("snapshotBroken");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("status"); // empty: unchanged
        QTest::addColumn<QString>("error");  // how lastError begins; empty: none
        QTest::addColumn<std::optional<OperationBatchStatus>>("batch");
        QTest::addColumn<QStringList>("moved");
        QTest::addColumn<bool>("reviewKept");

        const QStringList none;
        const std::optional<OperationBatchStatus> noBatch;
        const QString failed = QStringLiteral("App Sweep failed: ");
        const QString noneSelected = QStringLiteral("No application support files selected for cleanup.");
        QTest::newRow("two records, one batch")
            << QStringList{"a1", "b1"} << none << none << false << false << true
            << QStringLiteral("Cleaned 2 application support items") << QString()
            << std::optional(OperationBatchStatus::completed) << QStringList{"a1", "b1"} << false;
        // The applying flag is set by the test as if other work ran. The clean-up is refused, and
        // cleanUp checks that it leaves the flag set.
        QTest::newRow("busy") << QStringList{"a1"} << none << none << true << false << false
                              << QStringLiteral("Organizing is in progress. Please try again shortly.") << QString()
                              << noBatch << none << true;
        QTest::newRow("none ticked") << none << none << none << false << false << false << noneSelected << QString()
                                     << noBatch << none << true;
        QTest::newRow("ticked items vanished") << QStringList{"a1"} << QStringList{"a1"} << none << false << false
                                               << false << noneSelected << QString() << noBatch << none << true;
        // a1 is gone and a2 is moved, so the count is 1 and the text takes the singular.
        QTest::newRow("one vanished") << QStringList{"a1", "a2"} << QStringList{"a1"} << none << false << false << true
                                      << QStringLiteral("Cleaned 1 application support item") << QString()
                                      << std::optional(OperationBatchStatus::completed) << QStringList{"a2"} << false;
        // Without a snapshot nothing may be moved: no batch is recorded, a1 stays, and the review
        // remains for another try.
        QTest::newRow("no snapshot") << QStringList{"a1"} << none << none << false << true << false << QString()
                                     << failed << noBatch << none << true;
        // The failure of a2 does not stop or undo the move of a1: the batch is partialFailed with
        // one file in the Trash, yet the result is false and the review stays.
        QTest::newRow("one move fails") << QStringList{"a1", "a2"} << none << QStringList{"a2"} << false << false
                                        << false << QString() << failed
                                        << std::optional(OperationBatchStatus::partialFailed) << QStringList{"a1"}
                                        << true;
        // Unlike a refused clean-up, one whose moves all fail has run and leaves a batch, closed
        // as failed.
        QTest::newRow("every move fails")
            << QStringList{"a1"} << none << QStringList{"a1"} << false << false << false << QString() << failed
            << std::optional(OperationBatchStatus::failed) << none << true;
    }

    void cleanUp()
    {
        QFETCH(QStringList, ticked);
        QFETCH(QStringList, vanished);
        QFETCH(QStringList, failing);
        QFETCH(bool, busy);
        QFETCH(bool, snapshotBroken);
        QFETCH(bool, result);
        QFETCH(QString, status);
        QFETCH(QString, error);
        QFETCH(std::optional<OperationBatchStatus>, batch);
        QFETCH(QStringList, moved);
        QFETCH(bool, reviewKept);

        CleanupFixture c(failing);
        const QList<AppResidualRecord> records{c.record(QStringLiteral("org.example.A"), {"a1", "a2"}),
                                               c.record(QStringLiteral("org.example.B"), {"b1"})};
        QSet<QString> selected;
        // The selection is keyed by standardized path; the other tests pass item.id() for the same
        // purpose.
        for (const QString &name : ticked)
            selected.insert(zavik::standardizedPath(c.f.root.filePath(QStringLiteral("home/.config/") + name)));
        for (const QString &name : vanished)
            QVERIFY(QFile::remove(c.f.root.filePath(QStringLiteral("home/.config/") + name)));
        // A plain file takes the place of the Snapshots folder, so no snapshot can be written
        // below it. It stays on disk when blocker closes at the end of the block.
        if (snapshotBroken) {
            QDir(c.f.dataPath(QStringLiteral("Snapshots"))).removeRecursively();
            QFile blocker(c.f.dataPath(QStringLiteral("Snapshots")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        AppSweepReviewState review;
        review.records = records;
        c.store.setAppSweepReview(review);
        c.store.setIsApplyingPlans(busy);
        c.store.setLastError(std::nullopt);
        // Taken after all the setup, so that the comparisons below show only what the clean-up
        // changed; an empty status column means the text is still this one.
        const QString statusBefore = c.store.statusMessage();
        const qsizetype batchesBefore = c.store.operationBatches().size();

        QCOMPARE(waitFor(c.store.cleanAppSweepItems(records, selected)), result);

        QCOMPARE(c.store.statusMessage(), status.isEmpty() ? statusBefore : status);
        // Only the beginning is compared, as the rest depends on the failure. For an empty column
        // this compares two empty strings and proves nothing, so the next line checks whether
        // there is an error at all.
        QCOMPARE(c.store.lastError().value_or(QString()).left(error.size()), error);
        QCOMPARE(c.store.lastError().has_value(), !error.isEmpty());
        QCOMPARE(c.store.isApplyingPlans(), busy);
        QCOMPARE(c.trashed(), moved);
        QCOMPARE(c.store.appSweepReview().has_value(), reviewKept);
        if (!batch) {
            QCOMPARE(c.store.operationBatches().size(), batchesBefore);
            return;
        }
        QCOMPARE(c.store.operationBatches().size(), batchesBefore + 1);
        const OperationBatchRecord &closed = c.store.operationBatches().first();
        QCOMPARE(closed.status, *batch);
        QCOMPARE(closed.origin, OperationExecutionOrigin::manual);
        QVERIFY(closed.snapshotID.has_value());
        QCOMPARE(closed.completedCount, qint64(moved.size()));
        QCOMPARE(closed.failedCount, qint64(c.store.operationLogCounts(closed.id).failed));
        // The toast says what was done to what, as the status line does.
        if (*batch == OperationBatchStatus::completed)
            QCOMPARE(c.store.undoToast()->title(ZavikLanguage::english), status);
    }

    // Leftovers in folders made moments ago are skipped by preparation: nothing runs, nothing is recorded,
    // and the status says how many were held and why.
    void allSkipped()
    {
        // With `fresh` set the real clock stays, so the folders made a moment ago count as new.
        CleanupFixture c({}, true);
        const QList<AppResidualRecord> records{c.record(QStringLiteral("org.example.A"), {"a1", "a2"})};
        const qsizetype batchesBefore = c.store.operationBatches().size();
        QVERIFY(!waitFor(c.store.cleanAppSweepItems(records, {records[0].items[0].id(), records[0].items[1].id()})));
        QCOMPARE(c.store.statusMessage(), QStringLiteral("2 application support items not moved to Trash: "
                                                         "Skipped · new folder, not yet confirmed"));
        QCOMPARE(c.store.operationBatches().size(), batchesBefore);
        QVERIFY(!c.store.isApplyingPlans());
        QVERIFY(c.trashed().isEmpty());
    }

    void plans_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("note");
        QTest::newRow("German") << ZavikLanguage::german << QStringLiteral("App-Sweep-Reste · com.example.editor");
        QTest::newRow("Spanish") << ZavikLanguage::spanish
                                 << QStringLiteral("Residuos de App Sweep · com.example.editor");
        QTest::newRow("Japanese") << ZavikLanguage::japanese << QStringLiteral("App Sweep の残り · com.example.editor");
        QTest::newRow("Chinese") << ZavikLanguage::simplifiedChinese
                                 << QStringLiteral("应用残留清理 · com.example.editor");
    }

    // The note names the application by its identifier, in the user's language; the first record's plans lead.
    void plans()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, note);
        CleanupFixture c({});
        c.store.setAppLanguage(language);
        // The first name keeps its "x/.." in the item's URL; the plan must name the plain
        // home/.config/one.log, and the file's place in the Trash must follow from that.
        const AppResidualRecord record = c.record(QStringLiteral("com.example.editor"), {"x/../one.log", "two"});
        const QList<OrganizationPlan> plans = c.store.appResidualCleanupPlans(record);
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans[0].note, note);
        QCOMPARE(plans[0].sourceURL.toLocalFile(), c.f.root.filePath(QStringLiteral("home/.config/one.log")));
        QCOMPARE(plans[0].destinationURL.toLocalFile(),
                 c.f.root.filePath(QStringLiteral("xdg-data/Trash/files/one.log")));
        QCOMPARE(plans[0].file.fileExtension, QStringLiteral("log"));
        QCOMPARE(plans[0].file.sourceApplication, std::optional<QString>(QStringLiteral("com.example.editor")));
        QCOMPARE(plans[0].actionKind, RuleActionKind::moveToTrash);
        QCOMPARE(plans[1].file.name, QStringLiteral("two"));
    }

    // An undone clean-up says what came back: folders as folders, folders and files together as items. Each
    // log knows whether its item was a folder, and keeps the place it left though the Trash named it otherwise.
    void undoSaysWhatCameBack_data()
    {
        QTest::addColumn<QStringList>("leftovers"); // a name ending in "/" is a folder
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("german");
        QTest::newRow("a folder") << QStringList{"NoteTaker/"} << "Undid 1 folder" << "1 Ordner zurückgeholt";
        // Two folders and one file make 3 under the neutral word; a count of one kind alone keeps
        // its own word.
        QTest::newRow("folders and a file") << QStringList{"NoteTaker/", "notetaker.conf", "NoteTaker Cache/"}
                                            << "Undid 3 items" << "3 Objekte zurückgeholt";
        QTest::newRow("files") << QStringList{"notetaker.conf", "notetaker.log"} << "Undid 2 files"
                               << "2 Dateien zurückgeholt";
    }

    void undoSaysWhatCameBack()
    {
        QFETCH(QStringList, leftovers);
        CleanupFixture c({});
        // The Trash holds a NoteTaker of an earlier day: this one goes in under another name.
        QVERIFY(QDir().mkpath(c.f.root.filePath(QStringLiteral("xdg-data/Trash/files/NoteTaker"))));
        const AppResidualRecord record = c.record(QStringLiteral("com.example.NoteTaker"), leftovers);
        QSet<QString> selected;
        for (const AppResidualItem &item : record.items)
            selected.insert(item.id());
        QVERIFY(waitFor(c.store.cleanAppSweepItems({record}, selected)));

        QStringList folders;
        // Logs come newest first, so the first entries, one per leftover, are this clean-up's.
        for (const OperationLog &log : c.store.logs().first(leftovers.size())) {
            // Asks the disk about the item where it lies in the Trash, which is possible only
            // before the undo.
            QCOMPARE(log.isFolder, QFileInfo(zavik::urlPath(log.destinationURL)).isDir());
            if (log.isFolder) folders.append(log.sourceURL.fileName() + u'/');
            if (log.sourceURL.fileName() == u"NoteTaker") QVERIFY(log.destinationURL.fileName() != u"NoteTaker");
        }
        folders.sort();
        // A slash marks the folders, so for the second row this keeps "NoteTaker/" and "NoteTaker
        // Cache/". Both lists are sorted because the order of the logs is not the point here.
        QStringList expectedFolders = leftovers.filter(QStringLiteral("/"));
        expectedFolders.sort();
        QCOMPARE(folders, expectedFolders);

        QStringList statuses;
        // Connected before the undo starts and keeps every text, since the status may have moved
        // on by the time the toast appears.
        connect(&c.store, &ZavikStore::statusMessageChanged, &c.store, [&] { statuses.append(c.store.statusMessage()); });
        c.store.undoLast();
        // The clean-up's own toast may still be up, so waiting for any toast would not do; its
        // kind has to be undone.
        QTRY_VERIFY_WITH_TIMEOUT(c.store.undoToast() && c.store.undoToast()->kind == UndoToastKind::undone, 10'000);
        QTEST(c.store.undoToast()->title(ZavikLanguage::english), "english");
        QTEST(c.store.undoToast()->title(ZavikLanguage::german), "german");
        QFETCH(QString, english);
        QVERIFY2(statuses.contains(english), qPrintable(statuses.join(u" | ")));
        for (const AppResidualItem &item : record.items)
            QVERIFY(QFileInfo::exists(zavik::urlPath(item.url)));
    }

    // A review shown while the clean-up ran is not the clean-up's to clear.
    void newerReviewSurvives()
    {
        CleanupFixture c({});
        const QList<AppResidualRecord> records{c.record(QStringLiteral("org.example.A"), {"a1"})};
        AppSweepReviewState first;
        first.records = records;
        c.store.setAppSweepReview(first);
        QFuture<bool> cleaning = c.store.cleanAppSweepItems(records, {records[0].items[0].id()});
        // Has no records, so it differs from the first. It is set right after the clean-up was
        // started, before waitFor processes any events.
        AppSweepReviewState newer;
        c.store.setAppSweepReview(newer);
        // A clean-up that succeeds clears its review, as the completed rows above show; here it
        // must find a different one and leave it.
        QVERIFY(waitFor(cleaning));
        QCOMPARE(c.store.appSweepReview(), std::optional(newer));
    }
};

QTEST_GUILESS_MAIN(TestStoreAppSweepCleanup)
#include "tst_store_app_sweep_cleanup.moc"
