#include "store/support_manual_scheduling.h"
#include "store/support_files.h"
#include "store/support_store_fixture.h"
#include "support/counted_data_reads.h"
#include "support/edit_keeping_date.h"

#include "platform/zip_archive.h"

#include <filesystem>

#include <QFile>
#include <QFileInfo>
#include <QTest>

Q_DECLARE_METATYPE(RuleConditionKind)
Q_DECLARE_METATYPE(RuleActionKind)

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// A store whose timers, workers and clock the test drives.
struct PlanningFixture {
    ManualScheduling scheduling;
    std::shared_ptr<QDateTime> clock =
        std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // When a file's folder was made: as the disk says, unless a test says otherwise.
    std::function<std::optional<QDateTime>(const QUrl &)> folderCreatedAt = &FileScanner::sourceDirectoryCreatedAt;
    CountedDataReads reads;
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
        dependencies.madeResults = std::make_shared<MadeResultVerdicts>(reads.readers());
        dependencies.now = [clock = clock] { return *clock; };
        dependencies.sourceDirectoryCreatedAt = [this](const QUrl &file) { return folderCreatedAt(file); };
    }};
    ZavikStore &store = *fixture.store;
    QString watched = fixture.root.filePath(QStringLiteral("home/Downloads"));

    // Work never let go ends (cancelled) while the store still exists.
    ~PlanningFixture()
    {
        scheduling.drop();
    }

    FileRecord record(const QString &name, const QDateTime &modifiedAt = {}) const
    {
        FileRecord file;
        file.url = QUrl::fromLocalFile(watched + QLatin1Char('/') + name);
        file.name = name;
        file.fileExtension = QFileInfo(name).suffix().toLower();
        file.folderURL = QUrl::fromLocalFile(watched);
        const QFileInfo info(file.url.toLocalFile());
        file.byteSize = info.exists() ? info.size() : 1;
        file.modifiedAt = modifiedAt.isValid() ? modifiedAt : info.exists() ? info.lastModified().toUTC() : *clock;
        return file;
    }

    QList<FileRecord> records(int count) const
    {
        QList<FileRecord> files;
        for (int i = 0; i < count; ++i)
            files.append(record(QStringLiteral("f%1.pdf").arg(i)));
        return files;
    }

    QList<QUuid> planIDs() const
    {
        QList<QUuid> ids;
        for (const OrganizationPlan &plan : store.plans())
            ids.append(plan.id);
        return ids;
    }
};

OrganizationRule ruleFor(RuleConditionKind kind, const QString &value, RuleActionKind action, const QString &folder)
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Test");
    rule.conditionKind = kind;
    rule.conditionValue = value;
    rule.actionKind = action;
    rule.actionValue = folder;
    return rule;
}

bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

OrganizationRule pdfRule()
{
    return ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), RuleActionKind::moveToFolder,
                   QStringLiteral("Docs"));
}

} // namespace

class TestStorePlanning : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void buildsOnceForABurst()
    {
        PlanningFixture f;
        f.store.setRules({pdfRule()});
        for (int count = 1; count <= 5; ++count) {
            f.store.setFiles(f.records(count));
            f.store.refreshPlans();
        }
        QCOMPARE(f.scheduling.timers.size(), 5);
        for (const auto &timer : f.scheduling.timers)
            QCOMPARE(timer.first, 120ms);
        f.scheduling.fireTimers();
        QCOMPARE(f.scheduling.workers.size(), 1);
        f.scheduling.runWorkers();
        QCOMPARE(f.store.plans().size(), 5); // the state of the last request
    }

    // The review queue lists nothing of a step whose value its row marks, so Run All cannot take it; a
    // name without a token is queued for the foreground alone.
    void queuesNothingOfAStepItsRowMarks_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("queued");
        QTest::newRow("a move changed to a rename") << RuleActionKind::renameWithTemplate << "Documents/PDF" << 0;
        QTest::newRow("an emptied destination") << RuleActionKind::moveToFolder << " " << 0;
        QTest::newRow("a plain name") << RuleActionKind::renameWithTemplate << "Resume" << 2;
    }

    void queuesNothingOfAStepItsRowMarks()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        QFETCH(int, queued);
        PlanningFixture f;
        f.store.setRules({ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), kind, value)});
        FileRecord inSubfolder = f.record(QStringLiteral("Blatt 5.pdf"));
        inSubfolder.url = QUrl::fromLocalFile(f.watched + QStringLiteral("/Uni/Blatt 5.pdf"));
        f.store.setFiles({f.record(QStringLiteral("a.pdf")), inSubfolder});
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), queued);
        for (const OrganizationPlan &plan : f.store.plans())
            QCOMPARE(plan.origin, OrganizationPlanOrigin::foregroundOnly);
    }

    void dropsABuildOvertakenByARequest()
    {
        PlanningFixture f;
        f.store.setRules({pdfRule()});
        f.store.setFiles(f.records(1));
        f.store.refreshPlans();
        f.scheduling.fireTimers(); // the first build is under way
        f.store.setFiles(f.records(2));
        f.store.refreshPlans();
        f.scheduling.runWorkers();
        QVERIFY(f.store.plans().isEmpty());
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), 2);
    }

    void reusesTheBuildButNotTheDisk()
    {
        PlanningFixture f;
        QFile source(f.watched + QStringLiteral("/a.pdf"));
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write("pdf") == 3);
        source.close();
        f.store.setRules({ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                                  RuleActionKind::copyToFolder, QStringLiteral("Backup"))});
        f.store.setFiles({f.record(QStringLiteral("a.pdf"))});
        f.store.refreshPlans();
        f.scheduling.settle();
        const QList<QUuid> built = f.planIDs();
        QCOMPARE(built.size(), 1);

        // Dry Run staging replaced the list; the same inputs bring the full list back without a build.
        f.store.setPlans({});
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.planIDs(), built);

        // A copy made since is not offered again, and comes back once it is gone.
        QVERIFY(QDir(f.watched).mkpath(QStringLiteral("Backup")));
        const QString copy = f.watched + QStringLiteral("/Backup/a.pdf");
        QVERIFY(QFile::copy(source.fileName(), copy));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadWrite));
        QVERIFY(copied.setFileTime(QFileInfo(source).lastModified(), QFileDevice::FileModificationTime));
        copied.close();
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.store.plans().isEmpty());
        QVERIFY(QFile::remove(copy));
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.planIDs(), built);
    }

    // A Dry Run of a rule with nothing to do shows that rule's empty list in the queue; the plans the last
    // build over every rule found still wait for review (the guide keeps its last step), until a build over
    // every rule finds none.
    void aDryRunOfOneRuleKeepsPlansToReview()
    {
        PlanningFixture f;
        QFile source(f.watched + QStringLiteral("/a.pdf"));
        QVERIFY(source.open(QIODevice::WriteOnly) && source.write("pdf") == 3);
        source.close();
        const OrganizationRule pictures = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("png"),
                                                  RuleActionKind::moveToFolder, QStringLiteral("Pictures"));
        f.store.setRules({pictures, ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                                            RuleActionKind::moveToFolder, QStringLiteral("Documents"))});
        f.store.setFiles({f.record(QStringLiteral("a.pdf"))});
        QVERIFY(!f.store.hasPlansToReview());
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), 1);

        const QFuture<QList<OrganizationPlan>> staged = f.store.stageFreshPlansForDryRun(pictures.id, false);
        for (int round = 0; round < 4 && !staged.isFinished(); ++round) {
            f.scheduling.settle();
            f.scheduling.runUserInitiated();
        }
        QVERIFY(staged.isFinished() && staged.result().isEmpty());
        QVERIFY(f.store.plans().isEmpty());
        QVERIFY(f.store.hasPlansToReview());

        f.store.setFiles({});
        f.store.refreshPlans();
        f.scheduling.drain();
        QVERIFY(f.store.plans().isEmpty());
        QVERIFY(!f.store.hasPlansToReview());
    }

    // A rule that archives and then trashes: a stranger's archive of the name, holding a file of the
    // source's name and size, leaves the archive step in the list; the Trash step never runs alone.
    void aStrangersArchiveKeepsTheArchiveStep()
    {
        PlanningFixture f;
        writeFile(f.watched + QStringLiteral("/a.pdf"), "pdf");
        writeFile(f.fixture.root.filePath(QStringLiteral("elsewhere/a.pdf")), "PDF");
        QVERIFY(QDir(f.watched).mkpath(QStringLiteral("Zips")));
        QVERIFY(zavik::createZipArchive(f.fixture.root.filePath(QStringLiteral("elsewhere/a.pdf")),
                                        f.watched + QStringLiteral("/Zips/a.zip")));
        OrganizationRule rule = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                                        RuleActionKind::compressToArchive, QStringLiteral("Zips"));
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        f.store.setRules({rule});
        f.store.setFiles({f.record(QStringLiteral("a.pdf"))});
        f.store.refreshPlans();
        f.scheduling.settle();
        QList<RuleActionKind> kinds;
        for (const OrganizationPlan &plan : f.store.plans())
            kinds.append(plan.actionKind);
        QCOMPARE(kinds, (QList<RuleActionKind>{RuleActionKind::compressToArchive, RuleActionKind::moveToTrash}));
    }

    // A copy or archive made earlier stays beside its source, so every refresh meets it again: its bytes are
    // read once, and again only when either file is no longer the one that was read.
    void readsWhatWasMadeOnce_data()
    {
        QTest::addColumn<RuleActionKind>("action");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("offeredAgain");
        const auto copy = RuleActionKind::copyToFolder;
        const auto archive = RuleActionKind::compressToArchive;
        QTest::newRow("copy, nothing changed") << copy << "" << false;
        QTest::newRow("copy, source rewritten with its size and time") << copy << "source" << true;
        QTest::newRow("copy, replaced by a stranger of its size and time") << copy << "made" << true;
        QTest::newRow("copy, replaced by an equal file") << copy << "made equal" << false;
        QTest::newRow("archive, nothing changed") << archive << "" << false;
        QTest::newRow("archive, source rewritten with its size and time") << archive << "source" << true;
        QTest::newRow("archive, replaced by a stranger's") << archive << "made" << true;
    }

    void readsWhatWasMadeOnce()
    {
        QFETCH(RuleActionKind, action);
        QFETCH(QString, change);
        QFETCH(bool, offeredAgain);
        PlanningFixture f;
        const bool copies = action == RuleActionKind::copyToFolder;
        const QString source = writeFile(f.watched + QStringLiteral("/a.pdf"), "pdf bytes");
        // To the millisecond, so that a rewrite can put back the very same time.
        const QDateTime sourceTime = QFileInfo(source).lastModified();
        QVERIFY(setModified(source, sourceTime));
        const QString made = f.watched + (copies ? QStringLiteral("/Backup/a.pdf") : QStringLiteral("/Zips/a.zip"));
        // What the rule makes of `bytes` under the source's name and time, put at `path`.
        const auto makeFrom = [&](const QByteArray &bytes, const QString &path) {
            const QString from = writeFile(f.fixture.root.filePath(QStringLiteral("elsewhere/a.pdf")), bytes);
            QVERIFY(setModified(from, sourceTime));
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            if (copies) {
                QVERIFY(QFile::copy(from, path));
                QVERIFY(setModified(path, sourceTime));
            } else {
                QVERIFY(zavik::createZipArchive(from, path).has_value());
            }
        };
        makeFrom("pdf bytes", made);
        f.store.setRules({ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), action,
                                  copies ? QStringLiteral("Backup") : QStringLiteral("Zips"))});
        f.store.setFiles({f.record(QStringLiteral("a.pdf"))});
        letChangesSettle({source, made});
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.store.plans().isEmpty());
        const qint64 firstRead = f.reads.read();
        QCOMPARE(firstRead, copies ? 18 : 9);

        if (change == u"source") {
            writeFile(source, "PDF BYTES");
            QVERIFY(setModified(source, sourceTime));
        } else if (change.startsWith(u"made")) {
            const QString other = f.fixture.root.filePath(QStringLiteral("other/") + QFileInfo(made).fileName());
            makeFrom(change == u"made" ? "PDF BYTES" : "pdf bytes", other);
            std::filesystem::rename(QFile::encodeName(other).toStdString(), QFile::encodeName(made).toStdString());
        }
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.reads.read() - firstRead, change.isEmpty() ? 0 : firstRead);
        QCOMPARE(f.store.plans().size(), offeredAgain ? 1 : 0);
    }

    // The Dry Run builds from the same snapshot and knows what the refresh has read.
    void theDryRunKnowsWhatTheRefreshRead()
    {
        PlanningFixture f;
        const QString source = writeFile(f.watched + QStringLiteral("/a.pdf"), "pdf bytes");
        const QString copy = writeFile(f.watched + QStringLiteral("/Backup/a.pdf"), "pdf bytes");
        QVERIFY(setModified(copy, QFileInfo(source).lastModified()));
        const OrganizationRule rule = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                                              RuleActionKind::copyToFolder, QStringLiteral("Backup"));
        f.store.setRules({rule});
        f.store.setFiles({f.record(QStringLiteral("a.pdf"))});
        letChangesSettle({source, copy});
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.reads.read(), 18);
        QVERIFY(ZavikStore::buildPlans(rule.id, f.store.planRefreshSnapshot()).isEmpty());
        QCOMPARE(f.reads.read(), 18);
    }

    // Copy to Documents/Copies, then the Trash, on every text file, with only Downloads watched: the copy
    // folder lies inside the watched folder. A stranger's note there and the copy an earlier run made stay out
    // of the plans, in the review queue and in the rule's Dry Run alike; only the new download is copied
    // and trashed.
    void aCopyThenTrashRuleLeavesItsCopyFolderAlone()
    {
        PlanningFixture f;
        OrganizationRule rule = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("txt"),
                                        RuleActionKind::copyToFolder, QStringLiteral("Documents/Copies"));
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        f.store.setRules({rule});
        QList<FileRecord> files;
        for (const QString &path : {QStringLiteral("new.txt"), QStringLiteral("Documents/Copies/note.txt"),
                                    QStringLiteral("Documents/Copies/old.txt")}) {
            writeFile(f.watched + QLatin1Char('/') + path, path.toUtf8());
            FileRecord file = f.record(path);
            file.name = QFileInfo(path).fileName();
            files.append(file);
        }
        f.store.setFiles(files);
        f.store.refreshPlans();
        f.scheduling.settle();
        const auto sources = [](const QList<OrganizationPlan> &plans) {
            QStringList names;
            for (const OrganizationPlan &plan : plans)
                names.append(QDir(plan.sourceURL.toLocalFile()).dirName());
            return names;
        };
        QCOMPARE(sources(f.store.plans()), (QStringList{"new.txt", "new.txt"}));
        QCOMPARE(sources(ZavikStore::buildPlans(rule.id, f.store.planRefreshSnapshot())),
                 (QStringList{"new.txt", "new.txt"}));
    }

    // Copy, then Trash: while the copy is found made, the queue holds the Trash step alone, and that step
    // names the copy it rests on, to be looked at again when it runs. Once the file no longer matches its
    // copy, the copy step is back before it and the Trash step rests on nothing, in a refresh that reuses
    // the build as in one that builds again.
    void aTrashStepNamesTheCopyItRestsOn_data()
    {
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("the build reused") << false;
        QTest::newRow("built again") << true;
    }

    void aTrashStepNamesTheCopyItRestsOn()
    {
        QFETCH(bool, rebuilt);
        PlanningFixture f;
        const QString source = writeFile(f.watched + QStringLiteral("/a.jpg"), "old photo");
        const QString copy = writeFile(f.watched + QStringLiteral("/Backup/a.jpg"), "old photo");
        QVERIFY(setModified(copy, QFileInfo(source).lastModified()));
        OrganizationRule rule = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("jpg"),
                                        RuleActionKind::copyToFolder, QStringLiteral("Backup"));
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        f.store.setRules({rule});
        f.store.setFiles({f.record(QStringLiteral("a.jpg"))});
        const auto queue = [&f] {
            QStringList steps;
            for (const OrganizationPlan &plan : f.store.plans()) {
                QString step = plan.actionKind == RuleActionKind::copyToFolder  ? QStringLiteral("copy")
                               : plan.actionKind == RuleActionKind::moveToTrash ? QStringLiteral("trash")
                                                                                : QStringLiteral("other");
                for (const MadeResult &made : plan.restsOnMadeResults)
                    step += QStringLiteral(" on ") + made.destinationURL.fileName();
                steps.append(step);
            }
            return steps;
        };
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(queue(), QStringList{"trash on a.jpg"});

        QVERIFY(editKeepingDate(source, "new photo"));
        if (rebuilt) f.store.setFiles({f.record(QStringLiteral("a.jpg")), f.record(QStringLiteral("b.txt"))});
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(queue(), (QStringList{"copy", "trash"}));
    }

    // A copy to "." would be the file itself: never taken for a copy made already, the step stays in the
    // list, blocked with why, and the Trash step after it waits with it. So it does after a copy blocked for
    // leaving the watched folder.
    void aBlockedCopyHoldsTheTrashStepAfterIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("onto the file itself") << u"."_s << u"Übersprungen · die Kopie wäre die Datei selbst"_s;
        QTest::newRow("out of the watched folder")
            << u"../Elsewhere"_s << u"Das Ziel liegt außerhalb des überwachten Ordners; blockiert"_s;
    }

    void aBlockedCopyHoldsTheTrashStepAfterIt()
    {
        QFETCH(QString, value);
        QFETCH(QString, reason);
        PlanningFixture f;
        const QDateTime longAgo = f.clock->addYears(-1);
        f.folderCreatedAt = [longAgo](const QUrl &) { return longAgo; };
        f.store.setAppLanguage(ZavikLanguage::german);
        OrganizationRule rule =
            ruleFor(RuleConditionKind::fileExtension, QStringLiteral("txt"), RuleActionKind::copyToFolder, value);
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        f.store.setRules({rule});
        writeFile(f.watched + QStringLiteral("/a.txt"), "a");
        f.store.setFiles({f.record(QStringLiteral("a.txt"))});
        f.store.refreshPlans();
        f.scheduling.settle();
        for (const QList<OrganizationPlan> &plans :
             {f.store.plans(), ZavikStore::buildPlans(rule.id, f.store.planRefreshSnapshot())}) {
            QCOMPARE(plans.size(), 2);
            QCOMPARE(plans.at(0).executionBlockReason, std::optional(reason));
        }
        QVERIFY(f.store.plans().at(1).isHeldBy(OrganizationPlanBlockKind::earlierStep));
        QCOMPARE(f.store.plans().at(1).executionBlockReason,
                 std::optional(u"Übersprungen · ein vorheriger Schritt wird nicht ausgeführt"_s));
    }

    // The cache knows an input it saw by its shared list; an equal list made anew must still hit, and a
    // changed one must not, whichever input it is.
    void reusesTheBuildForEqualInputsOnly()
    {
        PlanningFixture f;
        f.store.setRules({pdfRule()});
        f.store.setFiles(f.records(3));
        f.store.refreshPlans();
        f.scheduling.settle();
        const QList<QUuid> built = f.planIDs();
        QCOMPARE(built.size(), 3);

        f.store.setFiles(f.records(3)); // equal, not shared
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.planIDs(), built);

        QList<FileRecord> files = f.records(3);
        files[1].byteSize += 1;
        f.store.setFiles(files);
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), 3);
        QVERIFY(f.planIDs() != built);
        const QList<QUuid> rebuilt = f.planIDs();

        QList<OrganizationRule> rules = f.store.rules();
        rules.first().actionValue = QStringLiteral("Other");
        f.store.setRules(rules);
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.planIDs() != rebuilt);
        QCOMPARE(f.store.plans().first().destinationURL.fileName(), QStringLiteral("f0.pdf"));
        QVERIFY(f.store.plans().first().destinationURL.path().contains(QStringLiteral("/Other/")));
    }

    // A build made again keeps the engine of the build before only while what the engine indexed stays the
    // same: a text or a tag learnt of a file since counts in the next build.
    void keepsTheEngineForTheSameIndexesOnly_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::newRow("text indexed") << RuleConditionKind::contentContains << "invoice";
        QTest::newRow("tag assigned") << RuleConditionKind::localTag << "Key";
    }

    void keepsTheEngineForTheSameIndexesOnly()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        PlanningFixture f;
        OrganizationRule rule = ruleFor(kind, value, RuleActionKind::moveToFolder, QStringLiteral("Sorted"));
        const QList<FileRecord> files = f.records(2);
        const ZavikTag tag{QUuid::createUuid(), QStringLiteral("Key"), ZavikTagColor::teal};
        f.store.setRules({rule});
        f.store.setFiles(files);
        f.store.setTags({tag});
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.store.plans().isEmpty());

        rule.name = QStringLiteral("Renamed"); // built again over the same indexes
        f.store.setRules({rule});
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.store.plans().isEmpty());

        if (kind == RuleConditionKind::contentContains) {
            ContentSearchIndex content;
            content.insert(files.at(1).url, QStringLiteral("The invoice for May"));
            f.store.setContentSearchIndex(content);
        } else {
            f.store.setFileTagAssignments({{QUuid::createUuid(), files.at(1).url, tag.id}});
        }
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), 1);
        QCOMPARE(f.store.plans().first().file.url, files.at(1).url);
    }

    void rebuildsWhatPathSizeAndDateMiss_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("tagsTheFile"); // else the clock moves on
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::newRow("finder tag added") << RuleConditionKind::finderTag << "red" << true << 0 << 1;
        QTest::newRow("file ages past a day") << RuleConditionKind::modifiedWithinDays << "1" << false << 1 << 0;
        QTest::newRow("file ages into a rule") << RuleConditionKind::modifiedBeforeDays << "1" << false << 0 << 1;
    }

    void rebuildsWhatPathSizeAndDateMiss()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        QFETCH(bool, tagsTheFile);
        QFETCH(int, before);
        QFETCH(int, after);
        PlanningFixture f;
        f.store.setRules({ruleFor(kind, value, RuleActionKind::moveToFolder, QStringLiteral("Sorted"))});
        FileRecord file = f.record(QStringLiteral("a.txt"), f.clock->addSecs(-23 * 3600));
        f.store.setFiles({file});
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), before);
        if (tagsTheFile) {
            file.finderTags = {QStringLiteral("red")};
            f.store.setFiles({file});
        } else {
            *f.clock = f.clock->addSecs(2 * 3600);
        }
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), after);
    }

    // The plans the review queue shows carry the run's new-folder guard: each one the run would skip says
    // why on its row, before anyone presses Run.
    void queuedPlansCarryTheNewFolderHold_data()
    {
        QTest::addColumn<int>("folderAgeHours"); // negative: a date in the future
        QTest::addColumn<RuleActionKind>("action");
        QTest::addColumn<bool>("held");
        QTest::newRow("a move from a folder an hour old") << 1 << RuleActionKind::moveToFolder << true;
        QTest::newRow("a move from a folder two days old") << 48 << RuleActionKind::moveToFolder << false;
        QTest::newRow("a copy leaves the file in place") << 1 << RuleActionKind::copyToFolder << false;
        QTest::newRow("a folder dated in the future") << -2 << RuleActionKind::moveToTrash << true;
    }

    void queuedPlansCarryTheNewFolderHold()
    {
        QFETCH(int, folderAgeHours);
        QFETCH(RuleActionKind, action);
        QFETCH(bool, held);
        PlanningFixture f;
        const QDateTime created = f.clock->addSecs(-3600 * folderAgeHours);
        f.folderCreatedAt = [created](const QUrl &) { return created; };
        f.store.setAppLanguage(ZavikLanguage::german);
        // The Trash takes no folder: kept under it, one would hold the step.
        const QString folder = action == RuleActionKind::moveToTrash ? QString() : QStringLiteral("Docs");
        f.store.setRules({ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), action, folder)});
        f.store.setFiles(f.records(2));
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.store.plans().size(), 2);
        for (const OrganizationPlan &plan : f.store.plans())
            QCOMPARE(plan.executionBlockReason,
                     held ? std::optional(QStringLiteral("Übersprungen · neuer Ordner, noch nicht bestätigt"))
                          : std::nullopt);
    }

    // The hold is laid over the reused build, not kept in it: a folder that turns a day old lets its plans
    // through at the next refresh, though nothing the build reads has changed.
    void theHoldEndsWhenTheFolderComesOfAge()
    {
        PlanningFixture f;
        const QDateTime created = f.clock->addSecs(-23 * 3600);
        f.folderCreatedAt = [created](const QUrl &) { return created; };
        f.store.setRules({pdfRule()});
        f.store.setFiles(f.records(1));
        f.store.refreshPlans();
        f.scheduling.settle();
        QVERIFY(f.store.plans().first().executionBlockReason.has_value());
        const QList<QUuid> built = f.planIDs();
        *f.clock = f.clock->addSecs(2 * 3600);
        f.store.refreshPlans();
        f.scheduling.settle();
        QCOMPARE(f.planIDs(), built);
        QVERIFY(!f.store.plans().first().executionBlockReason.has_value());
    }

    // A plan held again, or released, while the plans are being built: the build took the releases when it
    // began, yet what the queue shows afterwards is the user's last word, and the release list keeps it.
    void aHoldChangedDuringARebuildStands_data()
    {
        QTest::addColumn<bool>("releasedBefore");
        QTest::newRow("held again while the plans are built") << true;
        QTest::newRow("released while the plans are built") << false;
    }

    void aHoldChangedDuringARebuildStands()
    {
        QFETCH(bool, releasedBefore);
        PlanningFixture f;
        const QDateTime created = f.clock->addSecs(-3600);
        f.folderCreatedAt = [created](const QUrl &) { return created; };
        f.store.setRules({pdfRule()});
        f.store.setFiles(f.records(2));
        f.store.refreshPlans();
        f.scheduling.settle();
        const QUuid chosen = f.store.plans().first().id;
        if (releasedBefore) f.store.setNewFolderHoldReleased(chosen, true);
        f.store.refreshPlans();
        f.scheduling.fireTimers();
        QCOMPARE(f.scheduling.workers.size(), 1); // the rebuild waits on its pass
        f.store.setNewFolderHoldReleased(chosen, !releasedBefore);
        QCOMPARE(f.store.plans().first().isHeldBy(OrganizationPlanBlockKind::newFolder), releasedBefore);
        f.scheduling.drain();
        const OrganizationPlan &plan = f.store.plans().first();
        QCOMPARE(plan.id, chosen);
        QCOMPARE(plan.isHeldBy(OrganizationPlanBlockKind::newFolder), releasedBefore);
        QCOMPARE(f.store.isReleasedFromNewFolderHold(plan), !releasedBefore);
        QVERIFY(f.store.plans().last().isHeldBy(OrganizationPlanBlockKind::newFolder)); // the other, untouched
        // And the next build too.
        f.store.refreshPlans();
        f.scheduling.drain();
        QCOMPARE(f.store.plans().first().isHeldBy(OrganizationPlanBlockKind::newFolder), releasedBefore);
    }

    void buildsOneRule()
    {
        PlanningFixture f;
        const OrganizationRule rule = pdfRule();
        f.store.setRules({rule, ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"),
                                        RuleActionKind::assignFinderTag, QStringLiteral("x"))});
        f.store.setFiles(f.records(2));
        const ZavikStore::PlanRefreshSnapshot snapshot = f.store.planRefreshSnapshot();
        const QList<OrganizationPlan> plans = ZavikStore::buildPlans(rule.id, snapshot);
        QCOMPARE(plans.size(), 2);
        QVERIFY(plans.first().matchExplanation.has_value());
        QVERIFY(ZavikStore::buildPlans(QUuid::createUuid(), snapshot).isEmpty());
        zavik::CancellationToken cancelled;
        cancelled.cancel();
        QVERIFY(ZavikStore::buildPlans(rule.id, snapshot, cancelled).isEmpty());
        QCOMPARE(f.store.inspectRuleHealth().result().size(), 2);
    }

    void estimatesSavedBytes()
    {
        PlanningFixture f;
        const QDir folder(f.fixture.root.filePath(QStringLiteral("sizes")));
        QVERIFY(folder.mkpath(QStringLiteral(".")));
        const auto logFor = [&folder](int index) {
            OperationLog log;
            log.destinationURL = QUrl::fromLocalFile(folder.filePath(QString::number(index)));
            return log;
        };
        const auto write = [&folder](int index, const QByteArray &bytes) {
            QFile file(folder.filePath(QString::number(index)));
            return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
        };
        OperationLog sized = logFor(0);
        sized.byteSize = 42;
        QCOMPARE(f.store.estimatedSavedBytes(sized), 42);
        QCOMPARE(f.store.estimatedSavedBytes(logFor(0)), 0); // nothing there yet, and nothing remembered
        QVERIFY(write(0, "a"));
        QCOMPARE(f.store.estimatedSavedBytes(logFor(0)), 1);
        QVERIFY(write(0, "ab"));
        QCOMPARE(f.store.estimatedSavedBytes(logFor(0)), 1); // remembered
        for (int index = 1; index <= 5000; ++index) {
            QVERIFY(write(index, "x"));
            f.store.estimatedSavedBytes(logFor(index));
        }
        // 5,001 remembered: the next answer from the disk starts the cache afresh.
        QVERIFY(write(5001, "x"));
        QCOMPARE(f.store.estimatedSavedBytes(logFor(5001)), 1);
        QCOMPARE(f.store.estimatedSavedBytes(logFor(0)), 2);
    }

    void projectCacheRefreshLeadsToOnePlanRefresh()
    {
        PlanningFixture f;
        f.store.refreshProjectCacheRecords();
        f.store.refreshProjectCacheRecords();
        f.scheduling.fireTimers();
        QCOMPARE(f.scheduling.workers.size(), 1); // the first was overtaken before it started
        f.scheduling.runWorkers();
        QCOMPARE(f.scheduling.timers.size(), 1);
        QCOMPARE(f.scheduling.timers.first().first, 120ms);
    }
};

QTEST_GUILESS_MAIN(TestStorePlanning)
#include "tst_store_planning.moc"
