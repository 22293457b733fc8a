#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "scanning/file_scanner.h"

#include <QFile>
#include <QTest>

#include <algorithm>

using namespace zavik;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(RuleActionKind)

namespace {

// One call of the content indexer as the store made it.
struct IndexCall {
    QList<FileRecord> files;
    bool allowsOCR = false;
};

// A store whose background work runs when the test says, with an indexer that finds "invoice" in every
// file whose name holds it.
struct SelectionFixture {
    ManualScheduling scheduling;
    std::shared_ptr<QList<IndexCall>> indexCalls = std::make_shared<QList<IndexCall>>();
    // When the folder of a file was made: as the disk says, unless a test says otherwise.
    std::function<std::optional<QDateTime>(const QUrl &)> folderCreatedAt = &FileScanner::sourceDirectoryCreatedAt;
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.sourceDirectoryCreatedAt = [this](const QUrl &file) { return folderCreatedAt(file); };
        dependencies.indexContent = [calls = indexCalls](const QList<FileRecord> &files,
                                                         ContentSearchIndexer::Options options,
                                                         const CancellationToken &) {
            calls->append({files, options.allowsOCR});
            ContentSearchIndex index;
            for (const FileRecord &file : files)
                if (file.name.contains(u"invoice"_s)) index.insert(standardizedFileURL(file.url), u"invoice 42"_s);
            return index;
        };
    }};
    ZavikStore &store = *fixture.store;
    QDir home{fixture.root.filePath(u"home"_s)};

    ~SelectionFixture()
    {
        scheduling.timers.clear();
        scheduling.workers.clear();
    }

    QString phrase(const QString &source) const { return ZavikLocalizer::phrase(source, store.appLanguage()); }
    QString path(const QString &relative) const { return relative.startsWith(u'/') ? relative : home.filePath(relative); }
    QUrl url(const QString &relative) const { return QUrl::fromLocalFile(path(relative)); }
    void touch(const QString &relative) const
    {
        home.mkpath(QFileInfo(path(relative)).path());
        QFile file(path(relative));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    void stage(const QStringList &items)
    {
        QList<QUrl> urls;
        for (const QString &item : items)
            urls.append(url(item));
        store.stageFinderSelectionPlans(urls);
    }
    // A rule that moves what it matches into `folder` beside it.
    static OrganizationRule moveRule(RuleConditionKind kind, const QString &value, const QString &folder)
    {
        OrganizationRule rule;
        rule.name = folder;
        rule.conditionKind = kind;
        rule.conditionValue = value;
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionValue = folder;
        return rule;
    }
    // Only one rule of the test.
    void useMoveRule(RuleConditionKind kind, const QString &value, const QString &folder)
    {
        store.setRules({moveRule(kind, value, folder)});
    }
    // Folders as old as the disk says they are, on the store's clock: the ones a test makes are minutes old.
    void useRealFolderAges()
    {
        folderCreatedAt = [this](const QUrl &file) -> std::optional<QDateTime> {
            const std::optional<QDateTime> born = FileScanner::sourceDirectoryCreatedAt(file);
            if (!born) return std::nullopt;
            return fixture.time.now().addMSecs(-born->msecsTo(QDateTime::currentDateTimeUtc()));
        };
    }
    const OrganizationPlan *planOf(const QString &name, const QString &ruleName) const
    {
        const auto found = std::ranges::find_if(store.plans(), [&](const OrganizationPlan &plan) {
            return plan.file.name == name && plan.rule && plan.rule->name == ruleName;
        });
        return found == store.plans().cend() ? nullptr : &*found;
    }
    // One that reads contents.
    void useContentRule() { useMoveRule(RuleConditionKind::contentContains, u"invoice"_s, u"Invoices"_s); }
    void usePdfRule() { useMoveRule(RuleConditionKind::fileExtension, u"pdf"_s, u"PDFs"_s); }
    // New/a.pdf and New/b.pdf, in a folder made `minutesAgo`, staged under the PDF rule and planned.
    void stageTwoPdfsInAFolderMade(int minutesAgo)
    {
        const QDateTime created = fixture.time.now().addSecs(-60 * minutesAgo);
        folderCreatedAt = [created](const QUrl &) { return created; };
        usePdfRule();
        touch(u"New/a.pdf"_s);
        touch(u"New/b.pdf"_s);
        stage({u"New/a.pdf"_s, u"New/b.pdf"_s});
        scheduling.drain();
    }
    QSet<QString> plannedNames() const
    {
        QSet<QString> names;
        for (const OrganizationPlan &plan : store.plans())
            names.insert(QFileInfo(plan.sourceURL.toLocalFile()).fileName());
        return names;
    }
    qsizetype contentPlanCount() const
    {
        const QUuid ruleID = store.rules().value(0).id;
        return std::ranges::count_if(store.plans(), [&](const OrganizationPlan &plan) { return plan.rule && plan.rule->id == ruleID; });
    }
};

} // namespace

class TestStoreFinderSelection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monitorDirectories_data();
    void monitorDirectories();
    void emptySelectionKeepsThePlans();
    void recordLimitAndRecognition_data();
    void recordLimitAndRecognition();
    void secondPassReplacesPlansAndLine();
    void noSecondPassWithoutContentRules();
    void newerSelectionWins();
    void theQueueKeepsTheSelection_data();
    void theQueueKeepsTheSelection();
    void selectionPlansCarryTheNewFolderHold_data();
    void selectionPlansCarryTheNewFolderHold();
    void aReleaseOutlivesARefresh();
    void aHoldAgainDuringARefreshStands();
    void theIndexedPassKeepsTheRows_data();
    void theIndexedPassKeepsTheRows();
    void aReleaseBelongsToItsPlan_data();
    void aReleaseBelongsToItsPlan();
    void stagesNothingOfAStepItsRowMarks_data();
    void stagesNothingOfAStepItsRowMarks();
};

void TestStoreFinderSelection::monitorDirectories_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("added"); // the new watched folders, relative to home
    QTest::newRow("two files of one folder") << QStringList{u"Pictures/a.png"_s, u"Pictures/b.png"_s}
                                             << QStringList{u"Pictures"_s};
    QTest::newRow("watched folders only") << QStringList{u"Downloads"_s, u"Documents/c.txt"_s} << QStringList();
    QTest::newRow("vanished file") << QStringList{u"Music/gone.mp3"_s} << QStringList{u"Music"_s};
    QTest::newRow("link to a watched folder") << QStringList{u"dl"_s} << QStringList();
    QTest::newRow("vanished top-level item") << QStringList{u"/gone"_s} << QStringList();
    QTest::newRow("a folder and a file in it") << QStringList{u"Work"_s, u"Work/d.txt"_s} << QStringList{u"Work"_s};
}

void TestStoreFinderSelection::monitorDirectories()
{
    QFETCH(QStringList, items);
    QFETCH(QStringList, added);
    SelectionFixture f;
    for (const QString &file : {u"Pictures/a.png"_s, u"Pictures/b.png"_s, u"Documents/c.txt"_s, u"Work/d.txt"_s})
        f.touch(file);
    f.home.mkpath(u"Music"_s);
    QVERIFY(QFile::link(f.path(u"Downloads"_s), f.path(u"dl"_s)));
    const QList<MonitoredFolder> before = f.store.folders();
    QList<QUrl> urls;
    for (const QString &item : items)
        urls.append(f.url(item));

    QCOMPARE(f.store.monitorDirectories(urls), int(added.size()));

    QStringList addedPaths;
    for (const MonitoredFolder &folder : f.store.folders().sliced(before.size())) {
        QVERIFY(folder.isEnabled);
        addedPaths.append(standardizedPath(folder.url));
    }
    QStringList expected;
    for (const QString &folder : added)
        expected.append(f.path(folder));
    QCOMPARE(addedPaths, expected);
    f.fixture.settle();
    QCOMPARE(QFile::exists(f.fixture.dataPath(u"state.zavik"_s)), !added.isEmpty());
}

void TestStoreFinderSelection::emptySelectionKeepsThePlans()
{
    SelectionFixture f;
    f.home.mkpath(u"Empty/Nested"_s);
    OrganizationPlan earlier;
    earlier.sourceURL = f.url(u"Downloads/earlier.pdf"_s);
    f.store.setPlans({earlier});

    f.stage({u"Empty"_s, u"Empty/Nested"_s});
    QCOMPARE(f.scheduling.workers.size(), 1); // nothing is walked on the GUI thread
    f.scheduling.drainWorkers();

    QCOMPARE(f.store.statusMessage(), f.phrase(u"Finder 选区没有可整理的普通文件"_s));
    QCOMPARE(f.store.selectedSection(), AppSection::organize);
    QCOMPARE(f.store.plans().size(), 1);
    QCOMPARE(f.store.plans().first().sourceURL, earlier.sourceURL);
    f.fixture.settle();
    QVERIFY(!QFile::exists(f.fixture.dataPath(u"state.zavik"_s)));
}

void TestStoreFinderSelection::recordLimitAndRecognition_data()
{
    QTest::addColumn<int>("files");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("allowsOCR");
    QTest::newRow("12") << 12 << 12 << true;
    QTest::newRow("13") << 13 << 13 << false;
    QTest::newRow("2001") << 2001 << 2000 << false;
}

void TestStoreFinderSelection::recordLimitAndRecognition()
{
    QFETCH(int, files);
    QFETCH(int, records);
    QFETCH(bool, allowsOCR);
    SelectionFixture f;
    f.useContentRule();
    for (int i = 0; i < files; ++i)
        f.touch(u"Batch/f%1.txt"_s.arg(i));
    f.stage({u"Batch"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.indexCalls->size(), 1);
    QCOMPARE(f.indexCalls->first().files.size(), records);
    QCOMPARE(f.indexCalls->first().allowsOCR, allowsOCR);
}

void TestStoreFinderSelection::secondPassReplacesPlansAndLine()
{
    SelectionFixture f;
    f.useContentRule();
    f.touch(u"Inbox/invoice-march.txt"_s);
    f.touch(u"Inbox/notes.txt"_s);
    f.stage({u"Inbox/invoice-march.txt"_s, u"Inbox/notes.txt"_s});
    f.scheduling.runWorkers(); // the first pass only
    QCOMPARE(f.contentPlanCount(), 0);
    QVERIFY(!f.store.organizeShowsFirstTen());
    QVERIFY(f.store.hasCompletedInitialScan());
    const QString firstLine = f.store.statusMessage();
    QVERIFY(firstLine.startsWith(f.phrase(u"已为 Finder 选区生成 %d 个 Dry Run 方案"_s).section(u"%d"_s, 0, 0)) ||
            firstLine == f.phrase(u"Finder 选区没有生成新的 Dry Run 方案"_s));

    f.scheduling.drainWorkers();
    QCOMPARE(f.contentPlanCount(), 1);
    QCOMPARE(f.store.statusMessage(),
             ZavikLocalizer::phrase(u"Finder 选区内容索引完成 · 已生成 %d 个 Dry Run 方案"_s, f.store.appLanguage(),
                                    {qlonglong(f.store.plans().size())}));
    QCOMPARE(f.store.contentSearchIndex().value(standardizedFileURL(f.url(u"Inbox/invoice-march.txt"_s))),
             u"invoice 42"_s);
}

void TestStoreFinderSelection::noSecondPassWithoutContentRules()
{
    SelectionFixture f;
    f.store.setRules({});
    f.touch(u"Inbox/invoice.txt"_s);
    f.stage({u"Inbox/invoice.txt"_s});
    f.scheduling.drainWorkers();
    QVERIFY(f.indexCalls->isEmpty());
    QCOMPARE(f.store.selectedSection(), AppSection::organize);
    QVERIFY(f.store.statusMessage().startsWith(f.phrase(u"已为 Finder 选区生成 %d 个 Dry Run 方案"_s).section(u"%d"_s, 0, 0)) ||
            f.store.statusMessage() == f.phrase(u"Finder 选区没有生成新的 Dry Run 方案"_s));
}

void TestStoreFinderSelection::newerSelectionWins()
{
    SelectionFixture f;
    f.useContentRule();
    f.touch(u"A/invoice-a.txt"_s);
    f.touch(u"B/invoice-b.txt"_s);
    f.stage({u"A"_s});
    f.scheduling.runWorkers(); // A's first pass; its indexing waits
    QCOMPARE(f.scheduling.workers.size(), 1);
    f.stage({u"B"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.plannedNames(), QSet<QString>{u"invoice-b.txt"_s});
    QCOMPARE(f.contentPlanCount(), 1);

    // Two selections staged at once: only the later one is shown.
    f.stage({u"A"_s});
    f.stage({u"B"_s});
    f.scheduling.drainWorkers();
    QCOMPARE(f.plannedNames(), QSet<QString>{u"invoice-b.txt"_s});
}


void TestStoreFinderSelection::theQueueKeepsTheSelection_data()
{
    QTest::addColumn<QString>("step"); // what happens after the selection is shown
    QTest::addColumn<QStringList>("planned");
    const QStringList selection{u"a.pdf"_s, u"b.pdf"_s};
    QTest::newRow("a refresh") << u"refresh"_s << selection;
    QTest::newRow("a refresh that began before") << u"earlier refresh"_s << selection;
    QTest::newRow("one of its files organised") << u"one gone"_s << QStringList{u"b.pdf"_s};
    QTest::newRow("all of its files organised") << u"all gone"_s << QStringList{u"watched.pdf"_s};
    QTest::newRow("every plan removed") << u"remove all"_s << QStringList{u"watched.pdf"_s};
}

// Files chosen outside the watched folders are what the queue shows and runs, whatever refreshes the plans
// meanwhile (a scan, the Trash, a file event), until nothing of them is left to review.
void TestStoreFinderSelection::theQueueKeepsTheSelection()
{
    QFETCH(QString, step);
    QFETCH(QStringList, planned);
    SelectionFixture f;
    f.usePdfRule();
    f.touch(u"Elsewhere/a.pdf"_s);
    f.touch(u"Elsewhere/b.pdf"_s);
    f.touch(u"Downloads/watched.pdf"_s);
    FileRecord watched;
    watched.url = f.url(u"Downloads/watched.pdf"_s);
    watched.name = u"watched.pdf"_s;
    watched.fileExtension = u"pdf"_s;
    watched.folderURL = f.url(u"Downloads"_s);
    f.store.setFiles({watched});

    if (step == u"earlier refresh") {
        f.store.refreshPlans();
        f.scheduling.fireTimers(); // the watched folders' build is under way
    }
    f.stage({u"Elsewhere/a.pdf"_s, u"Elsewhere/b.pdf"_s});
    f.scheduling.runWorker(f.scheduling.workers.size() - 1); // the selection is shown first
    QCOMPARE(f.plannedNames(), (QSet<QString>{u"a.pdf"_s, u"b.pdf"_s}));
    QList<QUuid> shown;
    for (const OrganizationPlan &plan : f.store.plans())
        shown.append(plan.id);

    if (step == u"one gone" || step == u"all gone") QVERIFY(QFile::remove(f.path(u"Elsewhere/a.pdf"_s)));
    if (step == u"all gone") QVERIFY(QFile::remove(f.path(u"Elsewhere/b.pdf"_s)));
    if (step == u"remove all") {
        QSet<QUuid> all;
        for (const OrganizationPlan &plan : f.store.plans())
            all.insert(plan.id);
        f.store.removePlans(all);
    }
    if (step != u"earlier refresh") f.store.refreshPlans();
    f.scheduling.drain();
    QCOMPARE(f.plannedNames(), QSet<QString>(planned.cbegin(), planned.cend()));
    QCOMPARE(f.store.isShowingFinderSelection(), !planned.contains(u"watched.pdf"_s));
    // Planned again, an operation keeps its row and the tick on it.
    for (const OrganizationPlan &plan : f.store.plans())
        if (plan.file.name == u"b.pdf") QVERIFY(shown.contains(plan.id));
}

// The run's new-folder guard holds a selection's plans when they are made, with its reason on each, so that
// the queue says why before anyone presses Run; a folder a day old holds nothing.
void TestStoreFinderSelection::selectionPlansCarryTheNewFolderHold_data()
{
    QTest::addColumn<int>("folderAgeMinutes");
    QTest::addColumn<bool>("held");
    QTest::newRow("made 90 minutes ago") << 90 << true;
    QTest::newRow("made two days ago") << 2 * 24 * 60 << false;
}

void TestStoreFinderSelection::selectionPlansCarryTheNewFolderHold()
{
    QFETCH(int, folderAgeMinutes);
    QFETCH(bool, held);
    SelectionFixture f;
    f.store.setAppLanguage(ZavikLanguage::english);
    f.stageTwoPdfsInAFolderMade(folderAgeMinutes);
    QCOMPARE(f.store.plans().size(), 2);
    for (const OrganizationPlan &plan : f.store.plans())
        QCOMPARE(plan.executionBlockReason,
                 held ? std::optional(u"Skipped · new folder, not yet confirmed"_s) : std::nullopt);
}

// A file released on its row stays released when the selection is planned again (as every scan and file
// event has it), and is held once more when the user ticks it again.
void TestStoreFinderSelection::aReleaseOutlivesARefresh()
{
    SelectionFixture f;
    f.stageTwoPdfsInAFolderMade(60);
    const QUuid first = f.store.plans().first().id;
    const QString released = f.store.plans().first().file.name;

    f.store.setNewFolderHoldReleased(first, true);
    QVERIFY(f.store.isReleasedFromNewFolderHold(f.store.plans().first()));
    QCOMPARE(f.store.plans().first().id, first);
    // Another destination: every plan is a new one, the file is the same.
    QList<OrganizationRule> rules = f.store.rules();
    rules.first().actionValue = u"Sorted"_s;
    f.store.setRules(rules);
    f.store.refreshPlans();
    f.scheduling.drain();
    QVERIFY(f.store.plans().first().id != first);
    QCOMPARE(f.store.plans().size(), 2);
    for (const OrganizationPlan &plan : f.store.plans()) {
        QCOMPARE(plan.allowsProtectedExecution, plan.file.name == released);
        QCOMPARE(plan.executionBlockReason.has_value(), plan.file.name != released);
    }

    const OrganizationPlan again =
        *std::ranges::find(f.store.plans(), released, [](const OrganizationPlan &plan) { return plan.file.name; });
    f.store.setNewFolderHoldReleased(again.id, false);
    f.store.refreshPlans();
    f.scheduling.drain();
    for (const OrganizationPlan &plan : f.store.plans())
        QVERIFY(plan.executionBlockReason.has_value() && !plan.allowsProtectedExecution);
}

// A file held again while the selection is planned anew (as a scan or file event has it): the pass took
// the release when it began, yet the queue then shows the file held.
void TestStoreFinderSelection::aHoldAgainDuringARefreshStands()
{
    SelectionFixture f;
    f.stageTwoPdfsInAFolderMade(60);
    const QUuid first = f.store.plans().first().id;
    f.store.setNewFolderHoldReleased(first, true);
    f.store.refreshPlans();
    f.scheduling.fireTimers();
    QCOMPARE(f.scheduling.workers.size(), 1); // the selection's pass waits
    f.store.setNewFolderHoldReleased(first, false);
    f.scheduling.drain();
    QCOMPARE(f.store.plans().first().id, first);
    QVERIFY(f.store.plans().first().isHeldBy(OrganizationPlanBlockKind::newFolder));
    QVERIFY(!f.store.isReleasedFromNewFolderHold(f.store.plans().first()));
}

// The second pass, once the contents are read, plans the selection again: a row the first pass showed
// stays the same row (the queue's tick is on its id), and a file organised meanwhile does not come back.
void TestStoreFinderSelection::theIndexedPassKeepsTheRows_data()
{
    QTest::addColumn<bool>("organisedMeanwhile");
    QTest::newRow("the file still there") << false;
    QTest::newRow("the file organised while its contents were read") << true;
}

void TestStoreFinderSelection::theIndexedPassKeepsTheRows()
{
    QFETCH(bool, organisedMeanwhile);
    SelectionFixture f;
    f.useRealFolderAges();
    f.store.setRules({SelectionFixture::moveRule(RuleConditionKind::contentContains, u"invoice"_s, u"Invoices"_s),
                      SelectionFixture::moveRule(RuleConditionKind::fileExtension, u"pdf"_s, u"PDFs"_s)});
    f.touch(u"Inbox/notes.pdf"_s);
    f.touch(u"Inbox/invoice-march.txt"_s);
    f.stage({u"Inbox"_s});
    f.scheduling.runWorkers(); // the first pass only
    QCOMPARE(f.contentPlanCount(), 0);
    QVERIFY(f.planOf(u"notes.pdf"_s, u"PDFs"_s));
    const QUuid shown = f.planOf(u"notes.pdf"_s, u"PDFs"_s)->id;
    if (organisedMeanwhile) QVERIFY(QFile::remove(f.path(u"Inbox/notes.pdf"_s)));

    f.scheduling.drainWorkers();
    QCOMPARE(f.contentPlanCount(), 1);
    QCOMPARE(f.plannedNames().contains(u"notes.pdf"_s), !organisedMeanwhile);
    if (!organisedMeanwhile) QCOMPARE(f.planOf(u"notes.pdf"_s, u"PDFs"_s)->id, shown);
}

// Releasing a plan held by the new-folder guard lets that step of that rule on that file run, in a folder
// made minutes ago: not another rule's step on the same file, and not the file's next plan once this one
// has left the queue.
void TestStoreFinderSelection::aReleaseBelongsToItsPlan_data()
{
    QTest::addColumn<QString>("then");
    QTest::addColumn<bool>("otherRuleReleased");
    QTest::addColumn<bool>("releasedAgain"); // after the plan left the queue and came back
    QTest::newRow("another rule's step on the file") << u"refresh"_s << false << true;
    QTest::newRow("the plan left the queue and came back") << u"file gone and back"_s << false << false;
}

void TestStoreFinderSelection::aReleaseBelongsToItsPlan()
{
    QFETCH(QString, then);
    QFETCH(bool, otherRuleReleased);
    QFETCH(bool, releasedAgain);
    SelectionFixture f;
    f.useRealFolderAges();
    OrganizationRule pdfs = SelectionFixture::moveRule(RuleConditionKind::fileExtension, u"pdf"_s, u"PDFs"_s);
    pdfs.conflictStrategy = RuleConflictStrategy::continueMatching;
    f.store.setRules({pdfs, SelectionFixture::moveRule(RuleConditionKind::nameContains, u"a"_s, u"Others"_s)});
    f.touch(u"New/a.pdf"_s);
    f.stage({u"New/a.pdf"_s});
    f.scheduling.drain();
    QVERIFY(f.planOf(u"a.pdf"_s, u"PDFs"_s) && f.planOf(u"a.pdf"_s, u"Others"_s));
    for (const OrganizationPlan &plan : f.store.plans())
        QVERIFY(plan.isHeldBy(OrganizationPlanBlockKind::newFolder));

    f.store.setNewFolderHoldReleased(f.planOf(u"a.pdf"_s, u"PDFs"_s)->id, true);
    QVERIFY(f.store.isReleasedFromNewFolderHold(*f.planOf(u"a.pdf"_s, u"PDFs"_s)));
    QCOMPARE(f.store.isReleasedFromNewFolderHold(*f.planOf(u"a.pdf"_s, u"Others"_s)), otherRuleReleased);
    if (then == u"file gone and back") {
        // Organised, say, and put back by an undo: the queue had nothing of it left in between.
        QVERIFY(QFile::remove(f.path(u"New/a.pdf"_s)));
        f.store.refreshPlans();
        f.scheduling.drain();
        QVERIFY(!f.planOf(u"a.pdf"_s, u"PDFs"_s));
        f.touch(u"New/a.pdf"_s);
        f.stage({u"New/a.pdf"_s});
    } else {
        f.store.refreshPlans();
    }
    f.scheduling.drain();
    QCOMPARE(f.planOf(u"a.pdf"_s, u"PDFs"_s)->isHeldBy(OrganizationPlanBlockKind::newFolder), !releasedAgain);
    QCOMPARE(f.store.isReleasedFromNewFolderHold(*f.planOf(u"a.pdf"_s, u"PDFs"_s)), releasedAgain);
    QCOMPARE(f.store.isReleasedFromNewFolderHold(*f.planOf(u"a.pdf"_s, u"Others"_s)), otherRuleReleased);
}

// A selection stages nothing of a step whose value its row marks; a name without a token is staged for
// the foreground alone. The rule's files are still its own: none of them is offered as a smart suggestion.
void TestStoreFinderSelection::stagesNothingOfAStepItsRowMarks_data()
{
    QTest::addColumn<RuleActionKind>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("staged");
    QTest::newRow("a move changed to a rename") << RuleActionKind::renameWithTemplate << u"Documents/PDF"_s << 0;
    QTest::newRow("an emptied destination") << RuleActionKind::moveToFolder << QString() << 0;
    QTest::newRow("a plain name") << RuleActionKind::renameWithTemplate << u"Resume"_s << 2;
}

void TestStoreFinderSelection::stagesNothingOfAStepItsRowMarks()
{
    QFETCH(RuleActionKind, kind);
    QFETCH(QString, value);
    QFETCH(int, staged);
    SelectionFixture f;
    OrganizationRule rule = SelectionFixture::moveRule(RuleConditionKind::fileExtension, u"pdf"_s, value);
    rule.actionKind = kind;
    f.store.setRules({rule});
    f.touch(u"Downloads/a.pdf"_s);
    f.touch(u"Downloads/Uni/Blatt 5.pdf"_s);
    f.stage({u"Downloads/a.pdf"_s, u"Downloads/Uni/Blatt 5.pdf"_s});
    f.scheduling.drain();
    const QList<OrganizationPlan> ofTheRule = f.store.plans();
    QCOMPARE(ofTheRule.size(), staged);
    for (const OrganizationPlan &plan : ofTheRule)
        QCOMPARE(plan.origin, OrganizationPlanOrigin::foregroundOnly);
}

QTEST_GUILESS_MAIN(TestStoreFinderSelection)
#include "tst_store_finder_selection.moc"
