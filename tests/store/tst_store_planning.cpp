#include "store/support_manual_scheduling.h"
#include "store/support_files.h"
#include "store/support_store_fixture.h"

#include "platform/zip_archive.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

Q_DECLARE_METATYPE(RuleConditionKind)
Q_DECLARE_METATYPE(RuleActionKind)

using namespace std::chrono_literals;

namespace {

// A store whose timers, workers and clock the test drives.
struct PlanningFixture {
    ManualScheduling scheduling;
    std::shared_ptr<QDateTime> clock =
        std::make_shared<QDateTime>(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
    // When a file's folder was made: as the disk says, unless a test says otherwise.
    std::function<std::optional<QDateTime>(const QUrl &)> folderCreatedAt = &FileScanner::sourceDirectoryCreatedAt;
    StoreFixture fixture{[this](ZavikStoreDependencies &dependencies) {
        scheduling.install(dependencies);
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

    // A copy to "." would be the file itself: never taken for a copy made already, the step stays in the
    // list, blocked with why, and the Trash step after it waits with it.
    void aCopyOntoTheFileItselfIsHeldWithItsReason()
    {
        PlanningFixture f;
        const QDateTime longAgo = f.clock->addYears(-1);
        f.folderCreatedAt = [longAgo](const QUrl &) { return longAgo; };
        f.store.setAppLanguage(ZavikLanguage::german);
        OrganizationRule rule = ruleFor(RuleConditionKind::fileExtension, QStringLiteral("txt"),
                                        RuleActionKind::copyToFolder, QStringLiteral("."));
        rule.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        f.store.setRules({rule});
        writeFile(f.watched + QStringLiteral("/a.txt"), "a");
        f.store.setFiles({f.record(QStringLiteral("a.txt"))});
        f.store.refreshPlans();
        f.scheduling.settle();
        for (const QList<OrganizationPlan> &plans :
             {f.store.plans(), ZavikStore::buildPlans(rule.id, f.store.planRefreshSnapshot())}) {
            QCOMPARE(plans.size(), 2);
            QCOMPARE(plans.at(0).executionBlockReason,
                     std::optional(QStringLiteral("Übersprungen · die Kopie wäre die Datei selbst")));
        }
        QVERIFY(f.store.plans().at(1).isHeldBy(OrganizationPlanBlockKind::earlierStep));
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
        f.store.setRules(
            {ruleFor(RuleConditionKind::fileExtension, QStringLiteral("pdf"), action, QStringLiteral("Docs"))});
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
