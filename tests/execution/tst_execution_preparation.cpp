/*
 * Checks how a list of organization plans is split, before anything runs, into those to execute
 * and those to skip with a reason. Each test describes a file system in a World, whose context()
 * supplies the callbacks prepareExecutionPlans asks for folder dates, taken paths, folder listings
 * and volumes; the World also counts those questions. The tests cover the guards for projects and
 * new folders, held pipeline steps, name conflicts, copies already made, volume relationships and
 * the number of reads. Most of the paths are imaginary, but the test for copies already made
 * compares real files in a temporary folder.
 */
#include "execution/execution_preparation.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/file_manager.h"
#include "platform/zip_archive.h"

#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>

using namespace zavik;
using zavik::execution::prepareExecutionPlans;
using Strategy = PlanConflictDetector::Strategy;
using Volume = OrganizationPlanVolumeRelationship;

namespace {

// A fixed moment makes folder ages exact to the second, which the rows on either side of the
// one-day limit need.
const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// A world of paths: what exists, how old each source folder is, and which volume a path is on (the
// first matching prefix; "/mnt/other" is a second volume, "/lost" has none).
struct World {
    QSet<QString> existing;
    QHash<QString, QDateTime> folderDates;

    // The callbacks keep a pointer to this World, so it must outlive the context and stay where it
    // is. Several contexts made from one World add to the same counters.
    execution::ExecutionPreparationContext context()
    {
        execution::ExecutionPreparationContext context;
        context.language = ZavikLanguage::simplifiedChinese;
        context.now = now;
        context.sourceDirectoryCreatedAt = [this](const QUrl &file) -> std::optional<QDateTime> {
            // Counted before the lookup, so a question with no date to give is counted too.
            ++dateReads;
            // The callback gets the file, while folderDates is keyed by its folder:
            // "/home/u/Downloads/a.txt" is looked up as "/home/u/Downloads".
            const QString folder = standardizedPath(file.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash));
            if (!folderDates.contains(folder)) return std::nullopt;
            return folderDates.value(folder);
        };
        context.pathExists = [this](const QString &path) {
            ++pathTests;
            return existing.contains(path);
        };
        context.folderNames = [this](const QString &folder, qsizetype lookups) -> std::optional<QSet<QByteArray>> {
            // Noted before the refusal below, so a listing that fails also shows up in listings.
            listings.append({folder, lookups});
            if (!readable.contains(folder)) return std::nullopt;
            // Gathers the direct children only, as UTF-8 names: "/home/u/Sorted/c3.txt" gives
            // "c3.txt" for the folder "/home/u/Sorted".
            QSet<QByteArray> names;
            for (const QString &path : std::as_const(existing))
                if (path.section(QLatin1Char('/'), 0, -2) == folder)
                    names.insert(path.section(QLatin1Char('/'), -1).toUtf8());
            return names;
        };
        context.volumeURL = [](const QUrl &url) -> std::optional<QUrl> {
            // No lookup on disk: "/mnt/other/new/deeper" belongs to "/mnt/other" although no such
            // folder exists, and what matches neither prefix belongs to "/".
            const QString path = url.path();
            if (path.startsWith(QLatin1String("/lost"))) return std::nullopt;
            return QUrl::fromLocalFile(path.startsWith(QLatin1String("/mnt/other")) ? QStringLiteral("/mnt/other")
                                                                                  : QStringLiteral("/"));
        };
        return context;
    }
    int dateReads = 0;
    std::atomic<int> pathTests = 0; // asked on several threads at once
    QSet<QString> readable;         // folders whose names can be read whole
    // One entry for each listing asked for, in order: the folder and the number of names the
    // caller wanted to look up in it.
    QList<std::pair<QString, qsizetype>> listings;
};

// The source is in /home/u/Downloads, and the destination keeps the name. file.url and sourceURL
// start out equal; a test may move sourceURL alone, as for a step that finds the file where an
// earlier step leaves it.
OrganizationPlan plan(const QString &name, RuleActionKind kind = RuleActionKind::moveToFolder,
                      const QString &destination = QStringLiteral("/home/u/Sorted"))
{
    OrganizationPlan plan;
    plan.file.name = name;
    plan.file.url = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + name);
    plan.sourceURL = plan.file.url;
    plan.destinationURL = QUrl::fromLocalFile(destination + QLatin1Char('/') + name);
    plan.actionKind = kind;
    return plan;
}

// Gives the files' own names, which stay the same when a conflict changes the destination's name.
QStringList names(const QList<OrganizationPlan> &plans)
{
    QStringList names;
    for (const OrganizationPlan &plan : plans)
        names.append(plan.file.name);
    return names;
}

// The plan one row of the guard table describes, with its folder's age set in `world`.
OrganizationPlan guardRowPlan(World &world)
{
    // QFETCH reads the row of the test now running, so this works only for tests whose data come
    // from guards_data.
    QFETCH(int, kind);
    QFETCH(bool, inProject);
    QFETCH(bool, buildArtifact);
    QFETCH(bool, ruleAllowsProjectFiles);
    QFETCH(bool, allowsProtected);
    QFETCH(qint64, folderAge);
    QFETCH(QString, blockReason);
    OrganizationPlan given = plan(QStringLiteral("a.txt"), RuleActionKind(kind));
    given.file.projectContext.isInProject = inProject;
    given.file.projectContext.isBuildArtifact = buildArtifact;
    // The two permissions sit in different places: allowsProjectFiles belongs to the rule,
    // allowsProtectedExecution to this one plan.
    OrganizationRule rule;
    rule.allowsProjectFiles = ruleAllowsProjectFiles;
    given.rule = rule;
    given.allowsProtectedExecution = allowsProtected;
    // An empty reason is a case of its own, so "-" stands for no reason at all.
    if (blockReason != QLatin1String("-")) given.executionBlockReason = blockReason;
    // A negative age puts the date after now: -3,600 becomes one hour ahead. Only -1 leaves the
    // folder without a date.
    if (folderAge != -1) world.folderDates.insert(QStringLiteral("/home/u/Downloads"), now.addSecs(-folderAge));
    return given;
}

// Expected texts go through the localizer in the same language the context asks for, so they
// follow its phrases.
QString zh(const char *phrase)
{
    return ZavikLocalizer::phrase(QString::fromUtf8(phrase), ZavikLanguage::simplifiedChinese);
}

} // namespace

// Each test builds its own World, so the counters start at zero. Two data functions do nothing but
// reuse another test's rows.
class TestExecutionPreparation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row: one plan shaped by a few switches, where it ends and with which reason.
    void guards_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("inProject");
        QTest::addColumn<bool>("buildArtifact");
        QTest::addColumn<bool>("ruleAllowsProjectFiles");
        QTest::addColumn<bool>("allowsProtected");
        QTest::addColumn<qint64>("folderAge"); // seconds; -1: no date known, below: in the future
        QTest::addColumn<QString>("blockReason"); // "-": none
        QTest::addColumn<QString>("expectedReason"); // empty: executable
        using K = RuleActionKind;
        const QString project = zh("已跳过 · 位于项目内");
        const QString fresh = zh("已跳过 · 新目录，尚未确认");
        // Exactly 86,400 seconds is old enough; the next row, one second less, is still a new
        // folder.
        QTest::newRow("old folder") << int(K::moveToFolder) << false << false << false << false << 86'400ll << "-"
                                    << "";
        QTest::newRow("one second short of a day") << int(K::moveToFolder) << false << false << false << false
                                                   << 86'399ll << "-" << fresh;
        // A date ahead of now gives a negative age, which is below the limit and so counts as new.
        QTest::newRow("created in the future") << int(K::renameWithDate) << false << false << false << false
                                               << -3'600ll << "-" << fresh;
        // Without a date nothing shows the folder to be new, so even a move to the trash goes
        // ahead.
        QTest::newRow("no creation date") << int(K::moveToTrash) << false << false << false << false << -1ll << "-"
                                          << "";
        // Copying goes ahead at an age of 60 seconds, where a move would be held.
        QTest::newRow("copy from a new folder") << int(K::copyToFolder) << false << false << false << false << 60ll
                                                << "-" << "";
        // At 90,000 seconds the folder is past the limit, so only project protection can hold this
        // plan. The copy and the tag in the next two rows are not held by it.
        QTest::newRow("move inside a project") << int(K::moveToFolder) << true << false << false << false
                                               << 90'000ll << "-" << project;
        QTest::newRow("copy inside a project") << int(K::copyToFolder) << true << false << false << false
                                               << 90'000ll << "-" << "";
        QTest::newRow("tag inside a project") << int(K::assignLocalTag) << true << false << false << false
                                              << 90'000ll << "-" << "";
        // Being a build artefact does not help against a new folder: the plan is skipped with that
        // reason. The same goes for the next row, where the rule permits project files.
        QTest::newRow("build artefact, new folder") << int(K::moveToFolder) << true << true << false << false
                                                    << 3'600ll << "-" << fresh;
        QTest::newRow("rule allows project files, new folder") << int(K::deletePermanently) << true << false << true
                                                               << false << 3'600ll << "-" << fresh;
        // The plan's own permission passes both guards: the file is in a project and its folder is
        // an hour old.
        QTest::newRow("protected execution allowed") << int(K::runShellScript) << true << false << false << true
                                                     << 3'600ll << "-" << "";
        // Both guards would apply here as well, but a reason the plan came with is not replaced.
        QTest::newRow("block reason kept") << int(K::moveToFolder) << true << false << false << false << 3'600ll
                                           << "Held" << "Held";
        // An empty reason counts as none, so the plan runs.
        QTest::newRow("empty block reason runs") << int(K::moveToFolder) << false << false << false << false
                                                 << 90'000ll << "" << "";
    }

    void guards()
    {
        QFETCH(QString, expectedReason);
        World world;
        const OrganizationPlan given = guardRowPlan(world);

        // Nothing exists in this World, so no name conflict can mix with the guards' answers.
        const auto prepared = prepareExecutionPlans({given}, Strategy::autoRename, world.context());
        if (expectedReason.isEmpty()) {
            QCOMPARE(prepared.executable.size(), 1);
            QVERIFY(prepared.skipped.isEmpty());
            return;
        }
        QCOMPARE(prepared.skipped.size(), 1);
        QVERIFY(prepared.executable.isEmpty());
        QCOMPARE(prepared.skipped[0].executionBlockReason.value_or(QString()), expectedReason);
        // A guard gives its reason only in the block reason; review notes come with name
        // conflicts.
        QVERIFY(prepared.skipped[0].preparationReviewNotes.isEmpty());
        QCOMPARE(prepared.skipped[0].volumeRelationship, Volume::unresolved); // left as it came
    }

    // A Dry Run stages the same plans with the reason the new-folder guard would skip them for; project
    // protection and every other block are the plan builder's, so staging leaves them as they came.
    void stagingHoldsBackWhatTheGuardSkips_data() { guards_data(); }

    void stagingHoldsBackWhatTheGuardSkips()
    {
        QFETCH(QString, expectedReason);
        World world;
        const OrganizationPlan given = guardRowPlan(world);

        QList<OrganizationPlan> staged{given};
        // Changes the list in place. A plan that already has a reason, or is held only for its
        // project, must come out equal in all its fields.
        execution::blockPlansInNewFolders(staged, world.context());
        OrganizationPlan expected = given;
        // The expected plan is built from the guard's answer for the same row, which ties staging
        // and the guard together: if one changes its limit alone, a row fails.
        if (expectedReason == zh("已跳过 · 新目录，尚未确认"))
            expected.block(expectedReason, OrganizationPlanBlockKind::newFolder);
        QCOMPARE(staged, QList{expected});
    }

    void laterStepsFollowAHeldStep_data()
    {
        QTest::addColumn<QString>("secondStep"); // "move" or "copy": whether it takes the file along
        QTest::addColumn<QString>("held");       // what happened before the run
        QTest::addColumn<int>("strategy");
        QTest::addColumn<QStringList>("outcomes"); // per step, in order
        const int skip = int(Strategy::skip);
        const int rename = int(Strategy::autoRename);
        QTest::newRow("a folder a day old") << "move" << "" << skip
                                            << QStringList{"runs", "runs", "runs", "runs"};
        // The move keeps the new-folder reason of its own although the rename before it is held
        // too. The tag, which that guard does not hold, gets the earlier-step reason.
        QTest::newRow("a new folder") << "move" << "new folder" << skip
                                      << QStringList{"new folder", "new folder", "earlier step", "runs"};
        // A release counts for one plan only: the rename runs, but the move is still held by the
        // guard and takes the tag with it.
        QTest::newRow("a new folder, rename released")
            << "move" << "rename released" << skip << QStringList{"runs", "new folder", "earlier step", "runs"};
        QTest::newRow("a new folder, both released")
            << "move" << "both released" << skip << QStringList{"runs", "runs", "runs", "runs"};
        // The hold passes down the chain: the blocked rename holds the move, and the held move
        // holds the tag.
        QTest::newRow("rename kept skipped") << "move" << "rename blocked" << skip
                                             << QStringList{"Held", "earlier step", "earlier step", "runs"};
        // A conflict found during preparation holds the later steps just as a guard does. With
        // renaming, in the next row, the move runs under another name and the tag runs too.
        QTest::newRow("move's destination taken, skipped")
            << "move" << "taken" << skip << QStringList{"runs", "taken", "earlier step", "runs"};
        QTest::newRow("move's destination taken, renamed")
            << "move" << "taken" << rename << QStringList{"runs", "runs", "runs", "runs"};
        // The tag is planned on the renamed file, which the rename does put in place, yet the held
        // copy between them still holds it.
        QTest::newRow("a copy kept skipped holds the steps after it")
            << "copy"
            << "copy blocked" << skip << QStringList{"runs", "Held", "earlier step", "runs"};
    }

    // One rule's pipeline on one file, each step planned where the step before leaves it: rename, move
    // (or copy) into Images, then a tag. A step that does not run, for whatever reason, holds the steps
    // planned where it would have put the file; another rule's tag of the file where it is goes on.
    void laterStepsFollowAHeldStep()
    {
        QFETCH(QString, secondStep);
        QFETCH(QString, held);
        QFETCH(int, strategy);
        QFETCH(QStringList, outcomes);
        World world;
        const QString folder = QStringLiteral("/home/u/Downloads");
        // The released cases need a new folder as well, or there would be nothing to release. 600
        // seconds is well under a day, 90,000 just over.
        const bool isNew = held == u"new folder" || held.endsWith(u"released");
        world.folderDates.insert(folder, now.addSecs(isNew ? -600 : -90'000));
        const bool moves = secondStep == u"move";
        const QString renamed = folder + QStringLiteral("/2026-a.png");
        const QString placed = folder + QStringLiteral("/Images/2026-a.png");
        OrganizationRule rule;
        // Captures the one rule by reference, so the steps made here belong to the same rule; the
        // plan's file keeps its first place while source and destination follow the pipeline.
        const auto step = [&](RuleActionKind kind, const QString &source, const QString &destination) {
            OrganizationPlan made = plan(QStringLiteral("a.png"), kind);
            made.sourceURL = QUrl::fromLocalFile(source);
            made.destinationURL = QUrl::fromLocalFile(destination);
            made.rule = rule;
            return made;
        };
        QList<OrganizationPlan> plans{
            step(RuleActionKind::renameWithTemplate, folder + QStringLiteral("/a.png"), renamed),
            step(moves ? RuleActionKind::moveToFolder : RuleActionKind::copyToFolder, renamed, placed),
            step(RuleActionKind::assignFinderTag, moves ? placed : renamed, moves ? placed : renamed),
            step(RuleActionKind::assignFinderTag, folder + QStringLiteral("/a.png"), folder + QStringLiteral("/a.png"))};
        plans[3].rule = OrganizationRule(); // another rule's, planned on the file where it is
        // plan() makes a new file on each call; sharing the first one's id makes the plans steps
        // on one file.
        for (OrganizationPlan &each : plans)
            each.file.id = plans[0].file.id;
        if (held == u"rename released" || held == u"both released") plans[0].allowsProtectedExecution = true;
        if (held == u"both released") plans[1].allowsProtectedExecution = true;
        if (held == u"rename blocked") plans[0].executionBlockReason = QStringLiteral("Held");
        if (held == u"copy blocked") plans[1].executionBlockReason = QStringLiteral("Held");
        // Only the move's destination is taken, so the rename before it meets no conflict.
        if (held == u"taken") world.existing.insert(placed);

        const auto prepared = prepareExecutionPlans(plans, Strategy(strategy), world.context());
        // Running and skipped plans come back in separate lists, so outcomes are gathered by plan
        // id and read out again in the order planned.
        QHash<QUuid, QString> outcome;
        for (const OrganizationPlan &each : prepared.executable)
            outcome.insert(each.id, QStringLiteral("runs"));
        const QHash<QString, QString> reasons{{zh("已跳过 · 新目录，尚未确认"), QStringLiteral("new folder")},
                                              {zh("已跳过 · 前一步不会执行"), QStringLiteral("earlier step")},
                                              {zh("目标已存在，已跳过"), QStringLiteral("taken")}};
        for (const OrganizationPlan &each : prepared.skipped) {
            const QString reason = each.executionBlockReason.value_or(QString());
            // A reason not in the table, such as "Held", stands for itself.
            outcome.insert(each.id, reasons.value(reason, reason));
            // The reason is for the user; what decides is the kind beside it.
            QCOMPARE(each.executionBlockKind, reason == zh("已跳过 · 新目录，尚未确认") ? OrganizationPlanBlockKind::newFolder
                                              : reason == zh("已跳过 · 前一步不会执行")
                                                  ? OrganizationPlanBlockKind::earlierStep
                                                  : OrganizationPlanBlockKind::other);
        }
        // A plan that came back in neither list leaves an empty entry here, which fails the
        // comparison.
        QStringList shown;
        for (const OrganizationPlan &each : plans)
            shown.append(outcome.value(each.id));
        QCOMPARE(shown, outcomes);
    }

    void conflictsAndOrder_data()
    {
        QTest::addColumn<int>("strategy");
        QTest::newRow("skip") << int(Strategy::skip);
        QTest::newRow("auto-rename") << int(Strategy::autoRename);
    }

    // Blocked first in input order, then the conflicts; the second of two plans for one name conflicts.
    void conflictsAndOrder()
    {
        QFETCH(int, strategy);
        World world;
        world.existing.insert(QStringLiteral("/home/u/Sorted/taken.txt"));
        // Ten days old, so the new-folder guard stays out of the way.
        world.folderDates.insert(QStringLiteral("/home/u/Downloads"), now.addDays(-10));
        OrganizationPlan blocked = plan(QStringLiteral("blocked.txt"));
        blocked.executionBlockReason = QStringLiteral("Held");
        OrganizationPlan first = plan(QStringLiteral("same.txt"));
        OrganizationPlan second = plan(QStringLiteral("same.txt"));
        // A different source with the same destination, so the clash is between the two plans and
        // not with anything that exists.
        second.sourceURL = second.file.url = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/b/same.txt"));
        const QList<OrganizationPlan> plans{plan(QStringLiteral("taken.txt")), blocked, first, second};

        const auto prepared = prepareExecutionPlans(plans, Strategy(strategy), world.context());
        if (Strategy(strategy) == Strategy::skip) {
            // blocked.txt comes first although it was second in the input: guards are applied to
            // the whole list before conflicts. Of the two plans for same.txt, the earlier one gets
            // the name.
            QCOMPARE(names(prepared.skipped), (QStringList{"blocked.txt", "taken.txt", "same.txt"}));
            QCOMPARE(names(prepared.executable), QStringList{"same.txt"});
            const OrganizationPlan &taken = prepared.skipped[1];
            QCOMPARE(taken.executionBlockReason.value_or(QString()), zh("目标已存在，已跳过"));
            // Unlike a guard, a conflict adds a warning note that names the file.
            QCOMPARE(taken.preparationReviewNotes.size(), 1);
            QCOMPARE(taken.preparationReviewNotes[0].title, zh("目标冲突"));
            QVERIFY(taken.preparationReviewNotes[0].detail.contains(QLatin1String("taken.txt")));
            QCOMPARE(taken.preparationReviewNotes[0].severity, OrganizationPlanReviewSeverity::warning);
            QCOMPARE(taken.preparationReviewNotes[0].systemImage, QStringLiteral("arrow.triangle.branch"));
            return;
        }
        QCOMPARE(names(prepared.skipped), QStringList{"blocked.txt"});
        // Renaming keeps the input order and skips only what was blocked before.
        QCOMPARE(names(prepared.executable), (QStringList{"taken.txt", "same.txt", "same.txt"}));
        // The free name gets "-1" before the extension, and the note below must name the new file.
        QCOMPARE(prepared.executable[0].destinationURL.path(), QStringLiteral("/home/u/Sorted/taken-1.txt"));
        QVERIFY(prepared.executable[0].preparationReviewNotes[0].detail.contains(QLatin1String("taken-1.txt")));
        QVERIFY(prepared.executable[1].preparationReviewNotes.isEmpty());
        // Nothing named same.txt exists; the first plan's claim on the name is enough to rename
        // the second.
        QCOMPARE(prepared.executable[2].destinationURL.path(), QStringLiteral("/home/u/Sorted/same-1.txt"));
    }

    // Copies and archives another run made since the plans were built: done, so skipped with their reason
    // after the guards' skips, not renamed to a second copy; another file of the name is still a conflict.
    void aCopyMadeAlreadyIsSkipped_data() { conflictsAndOrder_data(); }

    void aCopyMadeAlreadyIsSkipped()
    {
        QFETCH(int, strategy);
        QTemporaryDir folder;
        const QDir home(folder.path());
        QVERIFY(home.mkpath(QStringLiteral("Downloads")) && home.mkpath(QStringLiteral("Sorted")));
        // Within the lambda, QVERIFY returns from the lambda alone: a failed open is recorded, but
        // the test goes on.
        const auto write = [&](const QString &path, const QByteArray &bytes) {
            QFile file(home.filePath(path));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        World world;
        QList<OrganizationPlan> plans;
        // Four sources with the same bytes: one copied already, one whose destination name holds
        // something else, one not copied yet and one already zipped.
        for (const QString &name : {QStringLiteral("made.txt"), QStringLiteral("other.txt"), QStringLiteral("new.txt"),
                                    QStringLiteral("zipped.txt")}) {
            write(QStringLiteral("Downloads/") + name, "payload");
            OrganizationPlan copy = plan(name, RuleActionKind::copyToFolder, home.filePath(QStringLiteral("Sorted")));
            copy.sourceURL = copy.file.url = QUrl::fromLocalFile(home.filePath(QStringLiteral("Downloads/") + name));
            plans.append(copy);
        }
        // The reference is used only before the next append, which may move the list's elements.
        OrganizationPlan &zipped = plans[3];
        zipped.actionKind = RuleActionKind::compressToArchive;
        zipped.destinationURL = QUrl::fromLocalFile(home.filePath(QStringLiteral("Sorted/zipped.zip")));
        OrganizationPlan blocked = plan(QStringLiteral("blocked.txt"));
        blocked.executionBlockReason = QStringLiteral("Held");
        plans.append(blocked);
        // Copy and archive are made from the real sources with the program's own functions, so
        // there is something to recognise as already done.
        QVERIFY(FileManager().copyItem(home.filePath(QStringLiteral("Downloads/made.txt")),
                                       home.filePath(QStringLiteral("Sorted/made.txt"))));
        write(QStringLiteral("Sorted/other.txt"), "another file");
        QVERIFY(zavik::createZipArchive(home.filePath(QStringLiteral("Downloads/zipped.txt")),
                                        home.filePath(QStringLiteral("Sorted/zipped.zip"))));
        // pathExists answers from this set and not from the disk, so each file written to Sorted
        // must be listed here too. new.txt is left out and stays free.
        for (const QString &taken :
             {QStringLiteral("made.txt"), QStringLiteral("other.txt"), QStringLiteral("zipped.zip")})
            world.existing.insert(home.filePath(QStringLiteral("Sorted/") + taken));

        const auto prepared = prepareExecutionPlans(plans, Strategy(strategy), world.context());
        const QString madeAlready = zh("目标位置已有相同的文件，已跳过");
        const QStringList conflicted = Strategy(strategy) == Strategy::skip ? QStringList{"other.txt"} : QStringList{};
        // First the guard's skip, then the finished copies in input order, then the conflict,
        // which is there only under the skip strategy.
        QCOMPARE(names(prepared.skipped), QStringList({"blocked.txt", "made.txt", "zipped.txt"}) + conflicted);
        QCOMPARE(prepared.skipped[1].executionBlockReason, std::optional(madeAlready));
        QCOMPARE(prepared.skipped[2].executionBlockReason, std::optional(madeAlready));
        // Work already done is no conflict, so it carries no warning note.
        QVERIFY(prepared.skipped[1].preparationReviewNotes.isEmpty());
        if (Strategy(strategy) == Strategy::skip) {
            QCOMPARE(names(prepared.executable), QStringList{"new.txt"});
            return;
        }
        // made.txt is not renamed; only the file that differs gets a new name, and it keeps its
        // place before new.txt.
        QCOMPARE(names(prepared.executable), (QStringList{"other.txt", "new.txt"}));
        QCOMPARE(prepared.executable[0].destinationURL.fileName(), QStringLiteral("other-1.txt"));
    }

    void volumes()
    {
        World world;
        // By volume: both ends on "/", a destination on the second volume, and one with no volume.
        // The trash and the tag transfer no file, so their paths do not matter, not even the trash
        // plan's on the second volume.
        const QList<OrganizationPlan> plans{
            plan(QStringLiteral("here.txt")),
            plan(QStringLiteral("away.txt"), RuleActionKind::moveToFolder, QStringLiteral("/mnt/other/new/deeper")),
            plan(QStringLiteral("lost.txt"), RuleActionKind::copyToFolder, QStringLiteral("/lost/x")),
            plan(QStringLiteral("trash.txt"), RuleActionKind::moveToTrash, QStringLiteral("/mnt/other")),
            plan(QStringLiteral("tag.txt"), RuleActionKind::assignLocalTag),
        };
        // Here the source has no volume while the destination has one; one unknown end is enough
        // for unresolved.
        OrganizationPlan sourceLost = plan(QStringLiteral("gone.txt"));
        sourceLost.sourceURL = QUrl::fromLocalFile(QStringLiteral("/lost/gone.txt"));
        const auto prepared = prepareExecutionPlans(plans + QList{sourceLost}, Strategy::autoRename, world.context());
        QList<Volume> relationships;
        for (const OrganizationPlan &plan : prepared.executable)
            relationships.append(plan.volumeRelationship);
        // Six entries from the executable list also show that an unresolved volume does not hold a
        // plan back.
        QCOMPARE(relationships, (QList<Volume>{Volume::sameVolume, Volume::crossVolume, Volume::unresolved,
                                               Volume::notFileTransfer, Volume::notFileTransfer, Volume::unresolved}));
    }

    void readsCrowdedFoldersWhole_data()
    {
        QTest::addColumn<bool>("readable");
        QTest::newRow("read whole") << true;
        QTest::newRow("cannot be read") << false;
    }

    // Twenty plans into one folder read it once instead of testing twenty names; three plans into another
    // are tested name by name. Either way the same names are found taken.
    void readsCrowdedFoldersWhole()
    {
        QFETCH(bool, readable);
        World world;
        const QString crowded = QStringLiteral("/home/u/Sorted");
        const QString few = QStringLiteral("/home/u/Few");
        // Both folders could be read whole, so that three plans are tested one by one is due to
        // their small number.
        if (readable) world.readable = {crowded, few};
        // other.txt is wanted by no plan and must not change the outcome.
        world.existing = {crowded + QStringLiteral("/c3.txt"), crowded + QStringLiteral("/c7.txt"),
                          few + QStringLiteral("/n1.txt"), crowded + QStringLiteral("/other.txt")};
        QList<OrganizationPlan> plans;
        for (int i = 0; i < 20; ++i)
            plans.append(plan(QStringLiteral("c%1.txt").arg(i)));
        for (int i = 0; i < 3; ++i)
            plans.append(plan(QStringLiteral("n%1.txt").arg(i), RuleActionKind::moveToFolder, few));

        const auto prepared = prepareExecutionPlans(plans, Strategy::autoRename, world.context());
        QStringList renamed;
        for (const OrganizationPlan &each : prepared.executable)
            if (each.destinationURL.fileName() != each.file.name) renamed.append(each.destinationURL.fileName());
        QCOMPARE(renamed, (QStringList{"c3-1.txt", "c7-1.txt", "n1-1.txt"}));
        // The crowded folder is asked for once with its 20 lookups, also when it refuses; the
        // small one is not asked for at all.
        QCOMPARE(world.listings, (QList<std::pair<QString, qsizetype>>{{crowded, 20}}));
        // The three free names the renames needed are tested in both cases.
        QCOMPARE(world.pathTests.load(), readable ? 3 + 3 : 20 + 3 + 3);
    }

    void readsEachFolderOnce()
    {
        World world; // no dates at all: a folder without one is not asked again either
        QList<OrganizationPlan> plans;
        for (int i = 0; i < 50; ++i)
            plans.append(plan(QStringLiteral("f%1.txt").arg(i)));
        // Preparing nothing must read nothing: the count of 1 further down includes this call.
        QVERIFY(prepareExecutionPlans({}, Strategy::skip, world.context()).executable.isEmpty());
        QCOMPARE(prepareExecutionPlans(plans, Strategy::skip, world.context()).executable.size(), 50);
        QCOMPARE(world.dateReads, 1);
        // An answer is kept for one call only, so staging reads the date again and the count goes
        // from 1 to 2.
        execution::blockPlansInNewFolders(plans, world.context());
        QCOMPARE(world.dateReads, 2);
    }
};

// Provides a main with no graphical interface, so the tests run without a display. The generated
// code for the Q_OBJECT class above has to be included in this same source file.
QTEST_GUILESS_MAIN(TestExecutionPreparation)
#include "tst_execution_preparation.moc"
