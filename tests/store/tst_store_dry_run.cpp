/*
 * Tests how a started store stages, previews and runs a rule's plans, with its background work
 * held in queues until the test releases it. A staging call returns a future at once; running the
 * user-initiated queue builds the plans, and delivering posted events brings them back to the
 * store. Tests then compare the future's plans with the store's own plans, its status message and
 * the saved state file. Those that execute plans also put real files in the watched folder and
 * check where they end up.
 */
#include "platform/file_manager.h"
#include "scanning/file_scanner.h"
#include "store/support_files.h"
#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

// Lets the test tables carry these enums as column values.
Q_DECLARE_METATYPE(ZavikLanguage)
Q_DECLARE_METATYPE(RuleActionKind)

namespace {

// The extension decides what matches; the name only shows up in messages. "Docs" is relative, and
// a matched file lands in a Docs folder inside the watched one.
OrganizationRule pdfRule(const QString &name, const QString &extension = QStringLiteral("pdf"))
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = extension;
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("Docs");
    return rule;
}

// A started store with PDF files in a watched folder, whose background work the test lets go.
struct DryRunFixture {
    // Member order matters: this and the creation date must exist before the fixture, whose setup
    // uses them, and must outlive the store that keeps referring to them.
    ManualScheduling scheduling;
    // The creation date of every source folder; none known unless a test says so.
    std::optional<QDateTime> folderCreatedAt;
    // The date is read when the store asks for it, not when the fixture is built, so a test can
    // set it later, as long as it does so before the plans are built.
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.sourceDirectoryCreatedAt = [this](const QUrl &) { return folderCreatedAt; };
    }};
    ZavikStore &store = *fixture.store;
    QString watched = fixture.root.filePath(QStringLiteral("home/Downloads"));
    // The state file's bytes at the last look, the baseline for `savedSinceLastLook()`.
    QByteArray lastState;

    // `more`: further files by their paths in the watched folder.
    DryRunFixture(const QList<OrganizationRule> &rules, int pdfCount, const QStringList &more = {})
    {
        // Starting up comes first, so that the language, rules and files set below are not
        // replaced by what start-up loads.
        store.startUp();
        store.setAppLanguage(ZavikLanguage::english);
        store.setRules(rules);
        QList<FileRecord> files;
        for (int i = 0; i < pdfCount; ++i)
            files.append(record(QStringLiteral("invoice-%1.pdf").arg(i)));
        // A text file is present in every fixture: a count of 2 gives invoice-0.pdf, invoice-1.pdf
        // and notes.txt. Tests use it as the file a PDF rule must leave out.
        files.append(record(QStringLiteral("notes.txt")));
        for (const QString &path : more)
            files.append(record(path));
        store.setFiles(files);
        // Freshly scanned, so that staging builds from these files instead of rescanning the folders.
        QList<MonitoredFolder> folders = store.folders();
        for (MonitoredFolder &folder : folders)
            folder.lastScannedAt = fixture.time.now();
        store.setFolders(folders);
        store.saveState();
        // Setup work is finished and its leftover timers dropped, so the queues a test inspects
        // hold only what the test caused.
        scheduling.settle();
        scheduling.timers.clear();
        // Called for its side effect: it takes the baseline, so the save made above does not count
        // as the test's own.
        savedSinceLastLook();
        // Set last, so that no message from the setup replaces it. A test that still finds
        // "untouched" knows the store reported nothing.
        store.setStatusMessage(QStringLiteral("untouched"));
    }
    // Runs before the members are destroyed, while the store that the queued work may refer to
    // still exists.
    ~DryRunFixture() { scheduling.drop(); }

    // The name may include a subfolder: "Uni/Blatt 5.pdf" gives the name "Blatt 5.pdf" and the
    // extension "pdf", while the folder stays the watched one. It needs a dot, because without one
    // the whole string becomes the extension. Nothing is written to disk.
    FileRecord record(const QString &name) const
    {
        FileRecord file;
        file.url = QUrl::fromLocalFile(watched + QLatin1Char('/') + name);
        file.name = name.section(QLatin1Char('/'), -1);
        file.fileExtension = name.section(QLatin1Char('.'), -1);
        file.folderURL = QUrl::fromLocalFile(watched);
        file.modifiedAt = fixture.time.now();
        return file;
    }

    // Looking also moves the baseline: after one save, a first call returns true and a second
    // returns false. Pending writes are settled first, otherwise a save still under way would be
    // missed.
    bool savedSinceLastLook()
    {
        fixture.settle();
        const QByteArray state = StoreFixture::fileBytes(store.stateStore().encryptedStatePath());
        return std::exchange(lastState, state) != state;
    }

    // Delivers the events through which finished work reports back to this thread, then reads the
    // future without blocking. An unfinished future gives an empty value too, so a test that
    // expects an empty list needs a second sign that the work ended, such as the status message.
    template <typename T> static T resultOf(QFuture<T> future)
    {
        QCoreApplication::sendPostedEvents();
        return future.isFinished() && future.resultCount() > 0 ? future.result() : T();
    }
};

QStringList fileNames(const QList<OrganizationPlan> &plans)
{
    QStringList names;
    for (const OrganizationPlan &plan : plans)
        names.append(plan.file.name);
    return names;
}

} // namespace

class TestStoreDryRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anUnknownRuleChangesNothing()
    {
        DryRunFixture f({pdfRule(QStringLiteral("Invoices"))}, 2);
        const QList<OrganizationPlan> plansBefore = f.store.plans();
        // A fresh id matches no stored rule. The future must finish without any build, and the
        // plans, message, list setting and saved state must all stay as they were.
        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(QUuid::createUuid(), false);
        QCoreApplication::sendPostedEvents();
        QVERIFY(f.scheduling.userInitiated.isEmpty()); // nothing to build
        QVERIFY(staged.isFinished());
        QVERIFY(staged.result().isEmpty());
        QCOMPARE(f.store.plans(), plansBefore);
        QCOMPARE(f.store.statusMessage(), QStringLiteral("untouched"));
        QVERIFY(f.store.organizeShowsFirstTen());
        QVERIFY(!f.savedSinceLastLook());
    }

    void aRuleThatMatchesNothingEmptiesThePlans()
    {
        // No file in the fixture is a png, while the second rule would match both PDFs. An empty
        // result therefore also shows that only the requested rule is built.
        const OrganizationRule rule = pdfRule(QStringLiteral("Images"), QStringLiteral("png"));
        DryRunFixture f({rule, pdfRule(QStringLiteral("Invoices"))}, 2);
        // A placeholder plan, so that the list being emptied is a visible change.
        f.store.setPlans({OrganizationPlan{}});
        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        QCOMPARE(f.scheduling.userInitiated.size(), 1); // built off the store's thread
        QVERIFY(!staged.isFinished());
        f.scheduling.runUserInitiated();
        QVERIFY(DryRunFixture::resultOf(staged).isEmpty());
        QVERIFY(f.store.plans().isEmpty());
        QCOMPARE(f.store.statusMessage(), QStringLiteral("Current rule has no previewable organization plan"));
        QVERIFY(!f.store.organizeShowsFirstTen());
        // Emptying the plans counts as a change worth saving, unlike the unknown rule, which
        // leaves the state file alone.
        QVERIFY(f.savedSinceLastLook());
    }

    // The rule's name and the count each go into their own placeholder, wherever the language puts it.
    void reportsThePlansInTheAppLanguage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("expected");
        QTest::newRow("English") << ZavikLanguage::english << "Generated Dry Run plans for rule “Invoices”: 3";
        // The no-break spaces inside the quotation marks and before the colon are written as
        // escapes, because they look like plain spaces but compare as different characters.
        QTest::newRow("French") << ZavikLanguage::french << QStringLiteral("Plans Dry Run générés pour la règle «\u00A0Invoices\u00A0»\u00A0: 3");
        QTest::newRow("Chinese") << ZavikLanguage::simplifiedChinese << "已生成“Invoices”规则的 3 个 Dry Run 方案";
    }

    void reportsThePlansInTheAppLanguage()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, expected);
        const OrganizationRule rule = pdfRule(QStringLiteral("Invoices"));
        // The other rule matches notes.txt. Three PDFs must give exactly three plans; a fourth
        // would mean that rule was staged as well.
        DryRunFixture f({pdfRule(QStringLiteral("Other"), QStringLiteral("txt")), rule}, 3);
        f.store.setAppLanguage(language);
        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        const QList<OrganizationPlan> plans = DryRunFixture::resultOf(staged);
        QCOMPARE(plans.size(), 3);
        QCOMPARE(f.store.plans(), plans); // the one rule's plans alone
        // Each plan must name the requested rule and explain its match.
        QVERIFY(std::ranges::all_of(plans, [&rule](const OrganizationPlan &plan) {
            return plan.rule && plan.rule->id == rule.id && plan.matchExplanation;
        }));
        QCOMPARE(f.store.statusMessage(), expected);
        QVERIFY(f.savedSinceLastLook());
    }

    // A step whose value its row marks plans nothing in the Dry Run, and ▶ finds nothing to run: a move
    // changed to a rename keeps its folder as the template, and an emptied destination would pull a file
    // up out of its subfolder. A name without a token is a caution the Dry Run lists, for the foreground.
    void aStepItsRowMarksRunsNowhere_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("listed");
        // The last column counts the plans: 0 where the value blocks the step, 3 where it is only
        // a caution, one for each of the two invoices and the PDF in the subfolder.
        QTest::newRow("a move changed to a rename") << RuleActionKind::renameWithTemplate << "Documents/PDF" << 0;
        QTest::newRow("an emptied destination") << RuleActionKind::moveToFolder << "" << 0;
        QTest::newRow("a plain name") << RuleActionKind::renameWithTemplate << "Resume" << 3;
    }

    void aStepItsRowMarksRunsNowhere()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        QFETCH(int, listed);
        OrganizationRule rule = pdfRule(QStringLiteral("PDF"));
        rule.actionKind = kind;
        rule.actionValue = value;
        DryRunFixture f({rule}, 2, {QStringLiteral("Uni/Blatt 5.pdf")});
        // Real files are needed here: with records alone, a wrong move or rename would leave no
        // trace in the folder listing compared at the end.
        for (const FileRecord &file : f.store.files())
            writeFile(file.url.toLocalFile(), file.name.toUtf8());
        const QStringList before = filesUnder(f.watched);

        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        const QList<OrganizationPlan> plans = DryRunFixture::resultOf(staged);
        QCOMPARE(plans.size(), listed);
        // Checks the caution row only, as the other rows have no plans to loop over.
        for (const OrganizationPlan &plan : plans)
            QCOMPARE(plan.origin, OrganizationPlanOrigin::foregroundOnly);
        // The plain name does have plans, so running the rule would really rename files; the rest
        // is about rules with nothing to run.
        if (listed) return;

        f.store.executeRule(rule.id);
        f.scheduling.runUserInitiated();
        // Preparation may go on after the queued build has run, so the test waits for the flag to
        // fall, for at most 5 seconds, before it reads the outcome.
        QVERIFY(QTest::qWaitFor([&] { return !f.store.isPreparingRuleExecution(); }, 5000));
        QVERIFY(!f.store.ruleExecutionSession());
        QCOMPARE(f.store.statusMessage(), QStringLiteral("\u201cPDF\u201d has no executable organization plan"));
        // Lets remaining work run before the folder is compared, so that a late file operation
        // would still be caught.
        f.scheduling.drain();
        QCOMPARE(filesUnder(f.watched), before);
    }

    // ▶ before any scan runs the files the rule's Dry Run lists: it scans the watched folders first, as the
    // Dry Run does, instead of saying the rule has nothing to run.
    void runBeforeAnyScanScansFirst()
    {
        const OrganizationRule rule = pdfRule(QStringLiteral("PDF"));
        DryRunFixture f({rule}, 0);
        // Undoes the fixture's freshly scanned state: even with a PDF count of 0 it records
        // notes.txt, and it stamps each folder as just scanned. With both cleared, the store has
        // to scan to find the invoice.
        f.store.setFiles({});
        QList<MonitoredFolder> folders = f.store.folders();
        for (MonitoredFolder &folder : folders)
            folder.lastScannedAt.reset();
        f.store.setFolders(folders);
        const QString invoice = writeFile(f.watched + QStringLiteral("/invoice.pdf"), "pdf");

        f.store.executeRule(rule.id);
        // The queues are emptied on every poll, not once, because one stage queues the next: the
        // plans can only be built after the scan has delivered its files.
        QVERIFY(QTest::qWaitFor(
            [&] {
                f.scheduling.drain();
                f.scheduling.runUserInitiated();
                return !f.store.isPreparingRuleExecution();
            },
            10'000));
        QVERIFY(f.store.ruleExecutionSession());
        QCOMPARE(f.store.ruleExecutionSession()->stage, RuleExecutionStage::completed);
        QVERIFY(!QFile::exists(invoice));
        QVERIFY(QFile::exists(f.watched + QStringLiteral("/Docs/invoice.pdf")));
    }

    void overlappingStagingsEndWithTheLastToFinish()
    {
        const OrganizationRule pdf = pdfRule(QStringLiteral("PDF"));
        const OrganizationRule text = pdfRule(QStringLiteral("Text"), QStringLiteral("txt"));
        DryRunFixture f({pdf, text}, 2);
        QFuture<QList<OrganizationPlan>> first = f.store.stageFreshPlansForDryRun(pdf.id, false);
        QFuture<QList<OrganizationPlan>> second = f.store.stageFreshPlansForDryRun(text.id, false);
        // Both builds are queued before either runs, and the indices release them in reverse, so
        // the PDF build finishes last although it was requested first.
        f.scheduling.runUserInitiated({1, 0}); // the second build ends first
        QCOMPARE(DryRunFixture::resultOf(second).size(), 1);
        QCOMPARE(DryRunFixture::resultOf(first).size(), 2);
        // The order of finishing decides, not the order of asking: the PDF rule's two plans
        // replace the text rule's single one, and the message names the same rule as the plans.
        QCOMPARE(fileNames(f.store.plans()), fileNames(DryRunFixture::resultOf(first)));
        QVERIFY(f.store.statusMessage().contains(QStringLiteral("“PDF”")));
    }

    // A rule's Dry Run takes the review queue from a file-manager selection: the next refresh brings the
    // watched folders' plans, not the selection's again.
    void aDryRunTakesTheQueueFromASelection()
    {
        const OrganizationRule rule = pdfRule(QStringLiteral("Invoices"));
        DryRunFixture f({rule}, 2);
        // Lies outside the watched folder and is missing from the store's file list, so a plan for
        // it can only come from the selection.
        const QString elsewhere = f.fixture.root.filePath(QStringLiteral("home/Elsewhere/chosen.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(elsewhere).path()));
        QFile chosen(elsewhere);
        QVERIFY(chosen.open(QIODevice::WriteOnly));
        chosen.close();
        f.store.stageFinderSelectionPlans({QUrl::fromLocalFile(elsewhere)});
        // The selection is built on the worker queue, unlike the Dry Run below, which uses the
        // user-initiated one.
        f.scheduling.runWorkers();
        QCOMPARE(fileNames(f.store.plans()), QStringList{QStringLiteral("chosen.pdf")});

        f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        QVERIFY(!f.store.isShowingFinderSelection());
        // The refresh is the real check: had the selection kept the queue, chosen.pdf would come
        // back here.
        f.store.refreshPlans();
        f.scheduling.drain();
        QStringList planned = fileNames(f.store.plans());
        // Sorted because this test is about which files are planned, not their order.
        planned.sort();
        QCOMPARE(planned, (QStringList{QStringLiteral("invoice-0.pdf"), QStringLiteral("invoice-1.pdf")}));
    }

    void aPreviewBuildsTheStoredRuleAndChangesNothing()
    {
        const OrganizationRule stored = pdfRule(QStringLiteral("Invoices"));
        DryRunFixture f({stored}, 2);
        OrganizationRule edited = stored;
        // The copy keeps the stored rule's id but asks for text files. Getting the two PDFs back
        // shows that the preview looks the rule up by id and ignores the condition passed in;
        // otherwise it would list notes.txt.
        edited.conditionValue = QStringLiteral("txt");
        QFuture<QList<OrganizationPlan>> preview = f.store.previewPlansDetached(edited);
        QCOMPARE(f.scheduling.userInitiated.size(), 1);
        f.scheduling.runUserInitiated();
        const QList<OrganizationPlan> plans = DryRunFixture::resultOf(preview);
        QCOMPARE(fileNames(plans), QStringList({"invoice-0.pdf", "invoice-1.pdf"}));
        QVERIFY(f.store.plans().isEmpty());
        QCOMPARE(f.store.statusMessage(), QStringLiteral("untouched"));
        QVERIFY(!f.savedSinceLastLook());
    }

    // The Dry Run holds back what the run would: plans from a folder younger than a day, with the run's
    // own reason in the app's language.
    void aNewFolderIsProtectedInTheDryRun_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<qint64>("folderAge"); // seconds; -1: no date known
        QTest::addColumn<QString>("reason");   // empty: not held back
        // The limit is exclusive: 3'600 seconds is held back, but exactly 86'400 seconds, 24
        // hours, is not. The `ll` suffix gives the literals the column's type, which the test
        // table requires.
        QTest::newRow("an hour old") << ZavikLanguage::english << 3'600ll
                                     << QStringLiteral("Skipped · new folder, not yet confirmed");
        QTest::newRow("an hour old, Chinese")
            << ZavikLanguage::simplifiedChinese << 3'600ll << QStringLiteral("已跳过 · 新目录，尚未确认");
        QTest::newRow("a day old") << ZavikLanguage::english << 86'400ll << QString();
        QTest::newRow("no date known") << ZavikLanguage::english << -1ll << QString();
    }

    void aNewFolderIsProtectedInTheDryRun()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(qint64, folderAge);
        QFETCH(QString, reason);
        const OrganizationRule rule = pdfRule(QStringLiteral("Invoices"));
        DryRunFixture f({rule}, 2);
        f.store.setAppLanguage(language);
        // Set before staging, since the build reads it, and measured on the fixture's clock rather
        // than the system's. A negative age leaves the date unknown.
        if (folderAge >= 0) f.folderCreatedAt = f.fixture.time.now().addSecs(-folderAge);
        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        const QList<OrganizationPlan> plans = DryRunFixture::resultOf(staged);
        // Held-back plans are still listed, each with its reason, so the user can see and release
        // them; only a plan that is free to run has none.
        QCOMPARE(plans.size(), 2);
        QCOMPARE(f.store.plans(), plans);
        for (const OrganizationPlan &plan : plans) {
            QCOMPARE(plan.executionBlockReason.value_or(QString()), reason);
            QVERIFY(!plan.allowsProtectedExecution);
        }
    }

    // Releasing a held-back plan in the panel is the confirmation: the run moves it, and skips the other
    // with the reason the Dry Run showed.
    void aReleasedPlanFromANewFolderIsMoved()
    {
        const OrganizationRule rule = pdfRule(QStringLiteral("Invoices"));
        DryRunFixture f({rule}, 2);
        // The run moves files on disk, so both have to exist, unlike in the tests that only stage.
        for (const QString name : {QStringLiteral("invoice-0.pdf"), QStringLiteral("invoice-1.pdf")})
            writeFile(f.watched + QLatin1Char('/') + name, "pdf");
        f.folderCreatedAt = f.fixture.time.now().addSecs(-60);
        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        QList<OrganizationPlan> plans = DryRunFixture::resultOf(staged);
        // The order matters here, because the release below picks the first plan by position.
        QCOMPARE(fileNames(plans), QStringList({"invoice-0.pdf", "invoice-1.pdf"}));
        // What the panel hands over for a plan whose skip box the user unticked.
        plans[0].executionBlockReason.reset();
        plans[0].allowsProtectedExecution = true;

        f.store.executeDryRunPlans(rule.id, plans, PlanConflictDetector::Strategy::autoRename);
        QVERIFY(f.store.ruleExecutionTask());
        // A copy of the future, so that waiting does not depend on the store keeping the task.
        const QFuture<void> ended = f.store.ruleExecutionTask()->future;
        QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000));
        const RuleExecutionSession session = *f.store.ruleExecutionSession();
        QCOMPARE(session.successCount, 1);
        QVERIFY(!QFile::exists(f.watched + QStringLiteral("/invoice-0.pdf")));
        QVERIFY(QFile::exists(f.watched + QStringLiteral("/invoice-1.pdf")));
        // Finds a file's log by its source address, the one thing known for moved and skipped
        // files alike. Without a match it returns the end iterator, which callers must rule out
        // before reading the entry.
        const auto logOf = [&f](const QString &name) {
            return std::ranges::find(f.store.logs(), QUrl::fromLocalFile(f.watched + QLatin1Char('/') + name),
                                     &OperationLog::sourceURL);
        };
        const auto moved = logOf(QStringLiteral("invoice-0.pdf"));
        QVERIFY(moved != f.store.logs().cend());
        QCOMPARE(moved->outcome, OperationLogOutcome::completed);
        QVERIFY(QFile::exists(moved->destinationURL.toLocalFile()));
        const auto held = logOf(QStringLiteral("invoice-1.pdf"));
        QVERIFY(held != f.store.logs().cend());
        QCOMPARE(held->outcome, OperationLogOutcome::skipped);
        QCOMPARE(held->errorMessage, std::optional(QStringLiteral("Skipped · new folder, not yet confirmed")));
    }

    void aPipelineHeldInANewFolderHoldsItsLaterSteps_data()
    {
        QTest::addColumn<int>("released"); // the first steps the user releases in the panel
        QTest::addColumn<QString>("endsAt"); // where the file is after the run, in the watched folder
        QTest::addColumn<bool>("tagged");
        QTest::newRow("nothing released") << 0 << "invoice-0.pdf" << false;
        // The template {date}-{name}.{ext} turns invoice-0.pdf into 2026-03-01-invoice-0.pdf. With
        // only the rename released, the file takes its new name but stays in place.
        QTest::newRow("the rename released") << 1 << "2026-03-01-invoice-0.pdf" << false;
        QTest::newRow("rename and move released") << 2 << "Images/Screenshots/2026-03-01-invoice-0.pdf" << true;
    }

    // A rule that renames, moves and tags, over a watched folder made minutes ago: the guard holds the
    // rename and the move, and the tag, planned where the move would put the file, is held with them in
    // the Dry Run and in the run. Nothing fails; the tag follows once both are released.
    void aPipelineHeldInANewFolderHoldsItsLaterSteps()
    {
        QFETCH(int, released);
        QFETCH(QString, endsAt);
        QFETCH(bool, tagged);
        OrganizationRule rule = pdfRule(QStringLiteral("Screenshots"));
        rule.actionKind = RuleActionKind::renameWithTemplate;
        rule.actionValue = QStringLiteral("{date}-{name}.{ext}");
        // The rule's own action is the first step and these two follow it, so a single matching
        // file gives three plans, in this order.
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToFolder, QStringLiteral("Images/Screenshots")},
                            {QUuid::createUuid(), RuleActionKind::assignFinderTag, QStringLiteral("Screenshot")}};
        DryRunFixture f({rule}, 1);
        writeFile(f.watched + QStringLiteral("/invoice-0.pdf"), "pdf");
        // The watched folder's own age, as the disk tells it, on the store's clock.
        const std::optional<QDateTime> born = FileScanner::sourceDirectoryCreatedAt(
            QUrl::fromLocalFile(f.watched + QStringLiteral("/invoice-0.pdf")));
        QVERIFY(born);
        // The age is measured on the system clock, which dated the folder, and then carried over
        // to the fixture's clock. A folder made 200 ms ago gets a creation date 200 ms before the
        // store's current time.
        const qint64 age = born->msecsTo(QDateTime::currentDateTimeUtc());
        // A day in milliseconds. An older folder would not be held back, and the test would then
        // prove nothing.
        QVERIFY(age < 86'400'000);
        f.folderCreatedAt = f.fixture.time.now().addMSecs(-age);

        QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(rule.id, false);
        f.scheduling.runUserInitiated();
        QList<OrganizationPlan> plans = DryRunFixture::resultOf(staged);
        QCOMPARE(plans.size(), 3);
        // One kind per step: the new folder holds the rename and the move, while the tag is held
        // only because the steps before it do not run.
        const QList<OrganizationPlanBlockKind> kinds{OrganizationPlanBlockKind::newFolder,
                                                     OrganizationPlanBlockKind::newFolder,
                                                     OrganizationPlanBlockKind::earlierStep};
        for (qsizetype step = 0; step < plans.size(); ++step)
            QVERIFY2(plans[step].isHeldBy(kinds[step]), qPrintable(plans[step].executionBlockReason.value_or("none")));
        QCOMPARE(plans[2].executionBlockReason, std::optional(QStringLiteral("Skipped · an earlier step does not run")));
        // What the panel hands over for the steps the user unticked; the tag follows its earlier steps.
        for (int step = 0; step < released; ++step) {
            plans[step].unblock();
            plans[step].allowsProtectedExecution = true;
        }
        // The tag needs no permission of its own: its hold is a consequence of the other two, so
        // it is lifted only when both are released.
        if (released == 2) plans[2].unblock();

        f.store.executeDryRunPlans(rule.id, plans, PlanConflictDetector::Strategy::autoRename);
        if (released > 0) {
            const QFuture<void> ended = f.store.ruleExecutionTask()->future;
            QVERIFY(QTest::qWaitFor([&] { return ended.isFinished(); }, 20'000));
            const RuleExecutionSession session = *f.store.ruleExecutionSession();
            QCOMPARE(session.failedCount, 0);
            // Releasing the rename alone gives 1 success; releasing both gives 2 + 1 = 3, because
            // the tag then runs as well.
            QCOMPARE(session.successCount, released + (tagged ? 1 : 0));
            QVERIFY2(!f.store.lastError(), qPrintable(f.store.lastError().value_or(QString())));
        } else {
            // With every step held there is nothing to run, so no task starts and the reason is
            // reported as an error.
            QVERIFY(!f.store.ruleExecutionTask());
            QVERIFY(f.store.lastError().value_or(QString()).contains(QStringLiteral("less than a day ago")));
        }
        QVERIFY(std::ranges::none_of(f.store.logs(), [](const OperationLog &log) {
            return log.outcome == OperationLogOutcome::failed;
        }));
        const QString landed = f.watched + QLatin1Char('/') + endsAt;
        QVERIFY2(QFile::exists(landed), qPrintable(landed));
        // A file whose tags cannot be read counts as untagged, so only the last row depends on
        // reading the tag back.
        QCOMPARE(zavik::FileManager().tagNames(landed).value_or(QStringList()).contains(QStringLiteral("Screenshot")), tagged);
    }

    void findsDestinationConflictsOffTheStoresThread()
    {
        DryRunFixture f({pdfRule(QStringLiteral("Invoices"))}, 1);
        QFuture<QList<PlanConflictDetector::Conflict>> none =
            f.store.destinationConflicts({}, PlanConflictDetector::Strategy::autoRename);
        // The future has to be finished on return, with no events delivered and no queue run.
        QVERIFY(none.isFinished() && none.result().isEmpty());
        QVERIFY(f.scheduling.userInitiated.isEmpty()); // no task for nothing

        // An empty file at the planned destination is enough, since only its existence makes the
        // conflict. The source is not written at all.
        const QString taken = f.watched + QStringLiteral("/Docs/invoice-0.pdf");
        QVERIFY(QDir().mkpath(f.watched + QStringLiteral("/Docs")));
        QFile file(taken);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        OrganizationPlan plan;
        plan.file = f.record(QStringLiteral("invoice-0.pdf"));
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(taken);
        plan.actionKind = RuleActionKind::moveToFolder;
        QFuture<QList<PlanConflictDetector::Conflict>> found =
            f.store.destinationConflicts({plan}, PlanConflictDetector::Strategy::autoRename);
        QCOMPARE(f.scheduling.userInitiated.size(), 1);
        f.scheduling.runUserInitiated();
        const QList<PlanConflictDetector::Conflict> conflicts = DryRunFixture::resultOf(found);
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts.first().kind, PlanConflictDetector::ConflictKind::destinationExistsOnDisk);
        // Auto-rename puts the number before the extension: invoice-0.pdf is taken, so
        // invoice-0-1.pdf is proposed.
        QCOMPARE(conflicts.first().resolvedDestination.fileName(), QStringLiteral("invoice-0-1.pdf"));
    }
};

QTEST_MAIN(TestStoreDryRun)
#include "tst_store_dry_run.moc"
