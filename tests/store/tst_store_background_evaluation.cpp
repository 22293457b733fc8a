/*
 * Runs the store's background rules over files in a temporary home and checks what was moved,
 * shown, logged and recorded as a batch. The usual path is to set the rules, make file records and
 * call the fixture's evaluate(), which runs queued workers until both the evaluation and the
 * application it started have ended. The fixture replaces the clock, the file faults and the text
 * extraction with hooks that a test can set once the store exists. One test leaves evaluate()
 * aside to hold a first application open while a second one completes, and another checks the
 * status text without a store.
 */
#include "store/support_background_rule.h"
#include "store/support_files.h"
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <cerrno>

using Step = zavik::FileManager::Step;

// Lets the data tables carry these types as columns. The macro has to stand at global scope,
// before the types are first used that way.
Q_DECLARE_METATYPE(std::optional<OperationBatchStatus>)
Q_DECLARE_METATYPE(RuleActionKind)

namespace {

// A store whose workers, timers and text extraction are the test's. Its clock runs two days ahead, so
// that the folders the test makes are not new to preparation's guard.
struct BackgroundFixture {
    // This member and the hooks below come before the store because its lambdas use them: they
    // must exist when the store is built and outlive it.
    ManualScheduling scheduling;
    // Returns 0 to let a file step go on, or an errno value to make it fail. It is looked up at
    // every step, so a test may set it after the store is built; while it is empty, no step fails.
    std::function<int(Step, const QString &)> faults;
    QList<ContentSearchIndexer::Options> extractions; // the options of each extraction, in order
    // Called once the extraction is recorded but before its texts are returned, so a test can act
    // in the middle of an extraction.
    std::function<void()> whileExtracting;
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.now = [] { return QDateTime::currentDateTimeUtc().addDays(2); };
        dependencies.fileFaults = [this](Step step, const QString &path) { return faults ? faults(step, path) : 0; };
        dependencies.indexContent = [this](const QList<FileRecord> &files, ContentSearchIndexer::Options options,
                                           const zavik::CancellationToken &) {
            extractions.append(options);
            if (whileExtracting) whileExtracting();
            ContentSearchIndex texts;
            // Every file gets a text containing "invoice", whatever it really holds, so a rule
            // looking for that word matches all of them. The keys are standardized URLs, so the
            // lookup does not depend on how a path was spelled.
            for (const FileRecord &file : files)
                texts.insert(zavik::standardizedFileURL(file.url), QStringLiteral("invoice from ") + file.name);
            return texts;
        };
    }};
    ZavikStore &store = *f.store;
    OrganizationRule rule = pdfToFolderRule();

    BackgroundFixture()
    {
        // Keeps what is looked up through XDG_DATA_HOME, such as the desktop Trash, inside the
        // temporary root. The variable belongs to the whole process, so each fixture sets it again
        // for its own root, before the store starts.
        qputenv("XDG_DATA_HOME", f.root.filePath(QStringLiteral("xdg-data")).toUtf8());
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        // Finishes the work queued by the start, so that it does not mix with what a test
        // measures.
        scheduling.drain();
    }

    ~BackgroundFixture() { scheduling.drop(); }

    // Without a name this gives the folder itself, ending in a slash.
    QString downloads(const QString &name = {}) const { return f.root.filePath(QStringLiteral("home/Downloads/")) + name; }

    // Fresh records of the named files in Downloads, written first where missing.
    QList<FileRecord> records(const QStringList &names) const
    {
        QList<FileRecord> found;
        const QUrl folder = QUrl::fromLocalFile(downloads());
        for (const QString &name : names) {
            // The content is the same whatever the extension, as the rules here go by name or by
            // the texts of the replaced extraction. A file that is there already is left as it is.
            if (!QFile::exists(downloads(name))) writeFile(downloads(name), "%PDF-1.4 abc");
            // The result is dereferenced straight away, so each name must be one the scanner can
            // record. The monitored folder is Downloads even for a file in a subfolder, such as
            // "PDF/b.pdf".
            found.append(*store.scanner().record(QUrl::fromLocalFile(downloads(name)), folder, false, false));
        }
        return found;
    }

    // Evaluates the files and lets every step run, up to the end of the application it started.
    void evaluate(const QList<FileRecord> &files, const zavik::CancellationToken &cancellation = {})
    {
        const QFuture<void> evaluated = store.evaluateBackgroundRules(files, cancellation);
        // qWaitFor processes events between its checks, so steps that come back to the store
        // through the event loop can run as well.
        const bool ended = QTest::qWaitFor(
            [&] {
                scheduling.runWorkers();
                // Both are needed: the evaluation's future finishes while the application it
                // started may still be moving files.
                return evaluated.isFinished() && store.backgroundPlanApplyTasks().isEmpty();
            },
            20'000);
        // Ends the whole run, since a QVERIFY here would only return from this helper and the test
        // would go on with an unfinished store.
        if (!ended) qFatal("the evaluation did not end");
    }

    // Empty when the folder was never made, which is what the rows without a move expect.
    QStringList moved() const { return QDir(downloads(QStringLiteral("PDF"))).entryList(QDir::Files, QDir::Name); }

    // A plan with only its source and file URL, enough to see whether the store drops it after
    // organizing that file. The path's spelling is kept, including a "./" in it.
    OrganizationPlan staged(const QString &path) const
    {
        OrganizationPlan plan;
        plan.sourceURL = QUrl::fromLocalFile(path);
        plan.file.url = plan.sourceURL;
        return plan;
    }
};

} // namespace

// Tests that need a store make a new fixture for each table row, so no row sees the files, rules
// or batches of another.
class TestStoreBackgroundEvaluation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row streams its values in the order of the columns. An empty setup leaves the fixture's
    // rule as it is, moving PDF files to the "PDF" folder.
    void evaluation_data()
    {
        QTest::addColumn<QString>(
            "setup"); // trash, disabled, pipeline, tagged, content, cancelled, noSnapshot, failing
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("statuses"); // every status line shown, in order
        QTest::addColumn<QString>("error");        // how lastError begins; empty: none
        // No value means that no batch may be recorded at all; the failed count is then not looked
        // at.
        QTest::addColumn<std::optional<OperationBatchStatus>>("batch");
        QTest::addColumn<int>("failed");
        // The whole content of the "PDF" folder afterwards, so a file that lay there from the
        // start is listed too.
        QTest::addColumn<QStringList>("moved");
        // The number of files in the undo toast, 0 for no toast.
        QTest::addColumn<int>("toast");

        // Named variables of the exact column type: the table checks the type of each streamed
        // value, and a bare nullopt or status would not match.
        const std::optional<OperationBatchStatus> noBatch;
        const auto completed = std::optional(OperationBatchStatus::completed);
        const QStringList one{"a.pdf"};
        const QStringList none;
        QTest::newRow("one file, a move rule")
            << QString() << one
            << QStringList{"Organizing 1 file in the background: a.pdf", "Background organized 1 file: a.pdf"}
            << QString() << completed << 0 << one << 1;
        // The files the rule leaves alone are not counted: nothing about them failed.
        QTest::newRow("five files, two plans")
            << QString() << QStringList{"a.pdf", "b.pdf", "c.txt", "d.txt", "e.txt"}
            << QStringList{"Organizing 2 files in the background…", "Background organized 2 files"} << QString()
            << completed << 0 << QStringList{"a.pdf", "b.pdf"} << 2;
        // The second file lies in the rule's destination already: the one file organized is named.
        QTest::newRow("two files, one in its place already")
            << QString() << QStringList{"a.pdf", "PDF/b.pdf"}
            << QStringList{"Organizing 1 file in the background: a.pdf", "Background organized 1 file: a.pdf"}
            << QString() << completed << 0 << QStringList{"a.pdf", "b.pdf"} << 1;
        // Two steps act on the one file: it is one file organized, not two, on the status line and in the toast.
        QTest::newRow("one file, two steps")
            << QStringLiteral("pipeline") << one
            << QStringList{"Organizing 1 file in the background: a.pdf", "Background organized 1 file: a.pdf"}
            << QString() << completed << 0 << one << 1;
        // A move to the Trash is not carried out in the background. It is passed over silently,
        // with no status line and no error.
        QTest::newRow("safe actions only, into the Trash")
            << QStringLiteral("trash") << one << none << QString() << noBatch << 0 << none << 0;
        QTest::newRow("no enabled rule") << QStringLiteral("disabled") << one << none << QString() << noBatch << 0 << none
                                         << 0;
        // The test assigns the tag before the evaluation, so the rule finds nothing left to do.
        QTest::newRow("tag already carried")
            << QStringLiteral("tagged") << one << none << QString() << noBatch << 0 << none << 0;
        QTest::newRow("content rule, three files")
            << QStringLiteral("content") << QStringList{"a.txt", "b.txt", "c.txt"}
            << QStringList{"Organizing 3 files in the background…", "Background organized 3 files"} << QString()
            << completed << 0 << QStringList{"a.txt", "b.txt", "c.txt"} << 3;
        // With the row above this marks the limit for text recognition: three files still allow
        // it, four do not.
        QTest::newRow("content rule, four files")
            << QStringLiteral("content") << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"}
            << QStringList{"Organizing 4 files in the background…", "Background organized 4 files"} << QString()
            << completed << 0 << QStringList{"a.txt", "b.txt", "c.txt", "d.txt"} << 4;
        // The token is cancelled during the extraction, so the evaluation ends with no status
        // line, no error and no new entry in the file list.
        QTest::newRow("cancelled while extracting")
            << QStringLiteral("cancelled") << QStringList{"a.txt"} << none << QString() << noBatch << 0 << none << 0;
        // Fails before the "Organizing" line is shown: without a snapshot no file is touched and
        // no batch is opened.
        QTest::newRow("no snapshot") << QStringLiteral("noSnapshot") << one << none
                                     << QStringLiteral("Background automation failed: ") << noBatch << 0 << none << 0;
        // Fails later than the row above, at the file itself: the batch is open and the first line
        // shown, so it closes as failed with one failed operation.
        QTest::newRow("the first plan fails")
            << QStringLiteral("failing") << one
            << QStringList{"Organizing 1 file in the background: a.pdf", "Organizing stopped · organized 0 files"}
            << QStringLiteral("Background automation failed: ") << std::optional(OperationBatchStatus::failed) << 1
            << none << 0;
    }

    void evaluation()
    {
        QFETCH(QString, setup);
        QFETCH(QStringList, files);
        QFETCH(QStringList, statuses);
        QFETCH(QString, error);
        QFETCH(std::optional<OperationBatchStatus>, batch);
        QFETCH(int, failed);
        QFETCH(QStringList, moved);
        QFETCH(int, toast);
        BackgroundFixture b;
        OrganizationRule rule = b.rule;
        if (setup == u"trash") rule.actionKind = RuleActionKind::moveToTrash;
        if (setup == u"disabled") rule.isEnabled = false;
        // The tag step comes on top of the rule's own move, which makes two operations on one
        // file.
        if (setup == u"pipeline")
            rule.actionSteps = {
                RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, QStringLiteral("Work")}};
        if (setup == u"tagged") {
            rule.actionKind = RuleActionKind::assignLocalTag;
            rule.actionValue = QStringLiteral("Work");
        }
        if (setup == u"content" || setup == u"cancelled") {
            rule.conditionKind = RuleConditionKind::contentContains;
            rule.conditionValue = QStringLiteral("invoice");
        }
        b.store.setRules({rule});
        const QList<FileRecord> records = b.records(files);
        if (setup == u"tagged") {
            const ZavikTag tag = b.store.tagForRuleValue(QStringLiteral("Work"), QString());
            b.store.setFileTagAssignments({FileTagAssignment{QUuid::createUuid(), records[0].url, tag.id}});
        }
        zavik::CancellationToken cancellation;
        // The lambda holds a copy of the token. Copies share their state, so cancelling this one
        // also cancels the one given to the evaluation.
        if (setup == u"cancelled") b.whileExtracting = [cancellation] { cancellation.cancel(); };
        if (setup == u"noSnapshot") {
            // A plain file takes the folder's place, so no snapshot can be written below it. The
            // folder has to go first, or the file could not have its name.
            QDir(b.f.dataPath(QStringLiteral("Snapshots"))).removeRecursively();
            writeFile(b.f.dataPath(QStringLiteral("Snapshots")), "not a folder");
        }
        if (setup == u"failing") b.faults = [](Step, const QString &path) { return path.endsWith(u".pdf") ? EACCES : 0; };
        // Staged plans of the evaluated file, one spelled through "./", and of a file not evaluated.
        const OrganizationPlan other = b.staged(b.downloads(QStringLiteral("other.doc")));
        b.store.setPlans({b.staged(b.downloads(QStringLiteral("a.pdf"))),
                          b.staged(b.downloads(QStringLiteral("./a.pdf"))), other});
        // Read back from the store, so the later comparison is with what it really held before the
        // evaluation.
        const QList<OrganizationPlan> stagedBefore = b.store.plans();
        QStringList shown;
        // Connected after the setup, so only lines shown by the evaluation are collected.
        connect(&b.store, &ZavikStore::statusMessageChanged, this, [&] { shown.append(b.store.statusMessage()); });

        b.evaluate(records, cancellation);

        QCOMPARE(shown, statuses);
        // Compares only the beginning, as the rest depends on the system's message. An empty
        // expectation matches any text here, so the next check makes sure there is no error.
        QCOMPARE(b.store.lastError().value_or(QString()).left(error.size()), error);
        QCOMPARE(b.store.lastError().has_value(), !error.isEmpty());
        QCOMPARE(b.moved(), moved);
        QCOMPARE(b.store.undoToast() ? b.store.undoToast()->fileCount : 0, qint64(toast));
        if (toast) QCOMPARE(b.store.undoToast()->executionOrigin, OperationExecutionOrigin::background);
        // Once a.pdf has moved, both plans staged for it are gone, the "./" spelling included, and
        // the one for the other file stays. If it did not move, for instance in the rows with text
        // files, the list is unchanged.
        QCOMPARE(b.store.plans(), moved.contains(QStringLiteral("a.pdf")) ? QList<OrganizationPlan>{other} : stagedBefore);
        // The records reach the file list whatever follows, unless the evaluation ended before.
        const bool listed = std::ranges::any_of(b.store.files(), [&](const FileRecord &file) {
            return file.name == files.first() || moved.contains(file.name);
        });
        QCOMPARE(listed, setup != u"cancelled");
        if (setup == u"content" || setup == u"cancelled") {
            QCOMPARE(b.extractions.size(), 1);
            // Three files give true and four give false.
            QCOMPARE(b.extractions.first().allowsOCR, files.size() < 4);
        } else {
            // Without a condition on content, no text may be extracted.
            QVERIFY(b.extractions.isEmpty());
        }
        if (!batch) {
            QVERIFY(b.store.operationBatches().isEmpty());
            return;
        }
        QCOMPARE(b.store.operationBatches().size(), 1);
        const OperationBatchRecord &closed = b.store.operationBatches().first();
        QCOMPARE(closed.origin, OperationExecutionOrigin::background);
        QCOMPARE(closed.status, *batch);
        // The batch counts operations, as its logs do: two for one file with two steps, which the toast
        // counts as the one file it is.
        QCOMPARE(closed.completedCount, qint64(completedLogs(b.store.logs()).size()));
        QCOMPARE(closed.failedCount, qint64(failed));
        for (const OperationLog &log : b.store.logs())
            QCOMPARE(log.executionOrigin, OperationExecutionOrigin::background);
    }

    // Background automation runs no step whose value its row marks, nor a name without a token: that one
    // is the user's to run where the Dry Run shows the collisions. Every file stays as it was.
    void runsNothingItsRowMarks_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("file");
        // The value is still the folder path of the earlier move, which does not serve as a name
        // template.
        QTest::newRow("a move changed to a rename") << RuleActionKind::renameWithTemplate << "Documents/PDF"
                                                    << "a.pdf";
        // Without a token, every matching file would get this same name.
        QTest::newRow("a plain name") << RuleActionKind::renameWithTemplate << "Resume"
                                      << "a.pdf";
        // The file lies in a subfolder, so a move that took the empty value for the top of
        // Downloads would change its path.
        QTest::newRow("an emptied destination") << RuleActionKind::moveToFolder << ""
                                                << "Uni/Blatt 5.pdf";
    }

    void runsNothingItsRowMarks()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, file);
        BackgroundFixture b;
        OrganizationRule rule = b.rule;
        rule.actionKind = kind;
        rule.actionValue = value;
        b.store.setRules({rule});
        const QList<FileRecord> records = b.records({file});
        // Listed after the records are made, since making them writes the file.
        const QStringList before = filesUnder(b.downloads());

        b.evaluate(records);

        QCOMPARE(filesUnder(b.downloads()), before);
        QVERIFY(b.store.operationBatches().isEmpty());
        QVERIFY(b.store.logs().isEmpty());
    }

    // The status line names the one file organized by its name, however many steps acted on it, and more
    // files by their number.
    void organizedFilesNamed_data()
    {
        QTest::addColumn<QStringList>("steps"); // the file each plan acts on, in order
        QTest::addColumn<QString>("status");
        QTest::newRow("one") << QStringList{"f0.pdf"} << QStringLiteral("Background organized 1 file: f0.pdf");
        QTest::newRow("one file, two steps")
            << QStringList{"f0.pdf", "f0.pdf"} << QStringLiteral("Background organized 1 file: f0.pdf");
        QTest::newRow("two") << QStringList{"f0.pdf", "f1.pdf"} << QStringLiteral("Background organized 2 files");
    }

    void organizedFilesNamed()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, status);
        QHash<QString, FileRecord> files;
        QList<OrganizationPlan> plans;
        for (const QString &name : steps) {
            // A repeated name reuses its record, so "f0.pdf" twice gives two plans for one file,
            // and the text must count 1.
            if (!files.contains(name)) files[name].name = name;
            OrganizationPlan plan;
            plan.file = files[name];
            plans.append(plan);
        }
        QCOMPARE(backgroundStatusText(true, plans, ZavikLanguage::english), status);
    }

    // Two bursts whose applications overlap: two batches, each entry gone when its own application ends.
    void overlappingApplications()
    {
        BackgroundFixture b;
        b.store.setRules({b.rule});
        QSemaphore firstMayGo;
        QSemaphore firstIsMoving;
        // Holds the first application inside its first step on a.pdf. The permit released here is
        // only looked at, never taken back, so later steps on that file pass without waiting. The
        // blocking happens off the test's thread, which goes on meanwhile.
        b.faults = [&](Step, const QString &path) {
            if (path.endsWith(u"/a.pdf") && firstIsMoving.available() == 0) {
                firstIsMoving.release();
                firstMayGo.acquire();
            }
            return 0;
        };
        const QFuture<void> first = b.store.evaluateBackgroundRules(b.records({QStringLiteral("a.pdf")}), {});
        QVERIFY(QTest::qWaitFor([&] {
            b.scheduling.runWorkers();
            return first.isFinished() && firstIsMoving.available() == 1;
        }, 20'000));
        // The evaluation is over, but its entry stays while the application is held.
        QCOMPARE(b.store.backgroundPlanApplyTasks().size(), 1);
        const QUuid firstBatch = b.store.backgroundPlanApplyTasks().keys().first();

        const QFuture<void> second = b.store.evaluateBackgroundRules(b.records({QStringLiteral("b.pdf")}), {});
        // The batch count is needed too: one remaining entry is also what there was before the
        // second application began. Two batches and one entry mean that the second has come and
        // gone.
        QVERIFY(QTest::qWaitFor([&] {
            b.scheduling.runWorkers();
            return second.isFinished() && b.store.operationBatches().size() == 2 &&
                   b.store.backgroundPlanApplyTasks().size() == 1;
        }, 20'000));
        // The entry left must be the first one's: the second application may remove only its own.
        QCOMPARE(b.store.backgroundPlanApplyTasks().keys(), QList<QUuid>{firstBatch});
        QCOMPARE(b.moved(), QStringList{"b.pdf"});

        firstMayGo.release();
        // No workers are run here: the held application had already started and only needs its
        // last results delivered through the event loop.
        QVERIFY(QTest::qWaitFor([&] { return b.store.backgroundPlanApplyTasks().isEmpty(); }, 20'000));
        QCOMPARE(b.moved(), (QStringList{"a.pdf", "b.pdf"}));
        QCOMPARE(b.store.operationBatches().size(), 2);
        for (const OperationBatchRecord &batch : b.store.operationBatches())
            QCOMPARE(batch.status, OperationBatchStatus::completed);
    }
};

// The QCoreApplication made here provides the event loop that the waits above turn.
QTEST_GUILESS_MAIN(TestStoreBackgroundEvaluation)
#include "tst_store_background_evaluation.moc"
