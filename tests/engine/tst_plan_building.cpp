#include "engine/held_pipeline_steps.h"
#include "engine/plan_projection.h"
#include "engine/rule_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using Steps = QList<std::pair<RuleActionKind, QString>>;
Q_DECLARE_METATYPE(Steps)

namespace {

const QDateTime fixedNow(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);

RuleEngine engine(RuleEngine::Clock clock = [] { return fixedNow; })
{
    return RuleEngine({}, {}, {}, ZavikLanguage::simplifiedChinese, std::move(clock));
}

FileRecord record(const QString &path, const QString &folder = QStringLiteral("/w"))
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(path);
    file.name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    file.fileExtension = dot > 0 ? file.name.mid(dot + 1).toLower() : QString();
    file.category = FileCategory::documents;
    file.modifiedAt = fixedNow.addDays(-1);
    file.folderURL = QUrl::fromLocalFile(folder);
    return file;
}

OrganizationRule rule(const QString &name, const QString &extension, RuleActionKind kind, const QString &value,
                      RuleConflictStrategy strategy = RuleConflictStrategy::stopAfterMatch)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = extension;
    rule.actionKind = kind;
    rule.actionValue = value;
    rule.conflictStrategy = strategy;
    return rule;
}

// Rule A over PDFs with the given pipeline, the primary step first.
OrganizationRule pipelineRule(const Steps &steps)
{
    OrganizationRule r = rule(QStringLiteral("A"), QStringLiteral("pdf"), steps.first().first, steps.first().second);
    for (const auto &[kind, value] : steps.mid(1))
        r.actionSteps.append({QUuid::createUuid(), kind, value});
    return r;
}

// A rule over one extension whose pipeline is written "<kind> <value>" per step (copy, move, trash), the
// primary step first.
OrganizationRule writtenRule(const QString &name, const QString &extension, const QStringList &steps)
{
    static const QHash<QString, RuleActionKind> kinds{{QStringLiteral("copy"), RuleActionKind::copyToFolder},
                                                      {QStringLiteral("move"), RuleActionKind::moveToFolder},
                                                      {QStringLiteral("trash"), RuleActionKind::moveToTrash}};
    QList<RuleActionStep> pipeline;
    for (const QString &step : steps)
        pipeline.append({QUuid::createUuid(), kinds.value(step.section(QLatin1Char(' '), 0, 0)),
                         step.section(QLatin1Char(' '), 1)});
    OrganizationRule r = rule(name, extension, pipeline.first().kind, pipeline.first().value);
    r.actionSteps = pipeline.mid(1);
    return r;
}

// "<rule name>:<file name>" per plan, in result order.
QStringList summary(const QList<OrganizationPlan> &plans)
{
    QStringList lines;
    for (const OrganizationPlan &plan : plans)
        lines.append((plan.rule ? plan.rule->name : QStringLiteral("suggestion")) + QLatin1Char(':') +
                     plan.file.url.toLocalFile());
    return lines;
}

QList<FileRecord> manyFiles(int count)
{
    QList<FileRecord> files;
    files.reserve(count);
    const FileRecord model = record(QStringLiteral("/w/f.pdf"));
    for (int i = 0; i < count; ++i) {
        FileRecord file = model;
        file.url = QUrl::fromLocalFile(QStringLiteral("/w/f%1.pdf").arg(i));
        file.name = QStringLiteral("f%1.pdf").arg(i);
        files.append(file);
    }
    return files;
}

} // namespace

class TestPlanBuilding : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stopsOrContinuesAfterAMatch_data()
    {
        QTest::addColumn<RuleConflictStrategy>("strategy");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("stop") << RuleConflictStrategy::stopAfterMatch << QStringList{"one:/w/x.pdf"};
        QTest::newRow("continue") << RuleConflictStrategy::continueMatching
                                  << QStringList{"one:/w/x.pdf", "three:/w/x.pdf"};
    }

    void stopsOrContinuesAfterAMatch()
    {
        QFETCH(RuleConflictStrategy, strategy);
        QFETCH(QStringList, expected);
        const QList<OrganizationRule> rules{
            rule(QStringLiteral("one"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("1"),
                 strategy),
            rule(QStringLiteral("two"), QStringLiteral("doc"), RuleActionKind::assignLocalTag, QStringLiteral("2")),
            rule(QStringLiteral("three"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("3")),
        };
        QCOMPARE(summary(engine().buildPlans({record(QStringLiteral("/w/x.pdf"))}, rules, {}, true, false)), expected);
    }

    void keepsOrganisedFilesInPlace_data()
    {
        QTest::addColumn<RuleConflictStrategy>("strategy");
        QTest::addColumn<QStringList>("expected");
        // A moves PDFs to W/PDF; B tags every file. W/PDF/x.pdf and W/PDF/sub/y.pdf lie in A's own
        // destination, where A leaves them, and in B's settled one.
        QTest::newRow("stop") << RuleConflictStrategy::stopAfterMatch << QStringList{"A:/w/x.pdf", "B:/w/a.txt"};
        QTest::newRow("continue") << RuleConflictStrategy::continueMatching
                                  << QStringList{"A:/w/x.pdf", "B:/w/x.pdf", "B:/w/a.txt"};
    }

    void keepsOrganisedFilesInPlace()
    {
        QFETCH(RuleConflictStrategy, strategy);
        QFETCH(QStringList, expected);
        OrganizationRule tagAll = rule(QStringLiteral("B"), QString(), RuleActionKind::assignLocalTag, "t");
        tagAll.conditionKind = RuleConditionKind::nameContains;
        tagAll.conditionValue = QStringLiteral(".");
        const QList<OrganizationRule> rules{rule(QStringLiteral("A"), QStringLiteral("pdf"),
                                                 RuleActionKind::moveToFolder, QStringLiteral("PDF"), strategy),
                                            tagAll};
        const QList<FileRecord> files{record(QStringLiteral("/w/PDF/x.pdf")), record(QStringLiteral("/w/x.pdf")),
                                      record(QStringLiteral("/w/a.txt")), record(QStringLiteral("/w/PDF/sub/y.pdf"))};
        const auto plans = engine().buildPlans(files, rules, {}, false, false);
        QCOMPARE(summary(plans), expected);
        QCOMPARE(plans.constFirst().destinationURL.toLocalFile(), QStringLiteral("/w/PDF/x.pdf"));

        // The Dry Run of B alone still honours A's settled folder.
        QCOMPARE(summary(engine().buildPlans(files, tagAll, {}, rules, false)),
                 (QStringList{"B:/w/x.pdf", "B:/w/a.txt"}));
    }

    void guardedRuleDoesNotStopLaterRules()
    {
        // A moves into the watched folder itself: its terminal guard holds for files in W, and W never
        // becomes a settled destination, so B still tags them.
        const QList<OrganizationRule> rules{
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::moveToFolder, QStringLiteral("/w")),
            rule(QStringLiteral("B"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("t"))};
        QCOMPARE(summary(engine().buildPlans({record(QStringLiteral("/w/x.pdf"))}, rules, {}, true, false)),
                 QStringList{"B:/w/x.pdf"});
    }

    // A rule leaves alone the files in a folder it copies into: its own earlier copies and a stranger's file
    // of the name, which a later Trash step would otherwise take. The folder is where the plans copy to, so
    // a copy after a move is judged where the move leaves the file.
    void leavesItsOwnCopiesAlone_data()
    {
        QTest::addColumn<QStringList>("steps"); // "<kind> <value>" per step, the primary one first
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("copy, then Trash")
            << QStringList{"copy Documents/Copies", "trash"}
            << QStringList{"/w/a.txt", "/w/Documents/Copies/note.txt", "/w/Documents/Copies/a.txt"}
            << QStringList{"A:/w/a.txt", "A:/w/a.txt"};
        QTest::newRow("absolute copy folder")
            << QStringList{"copy /w/Copies", "trash"} << QStringList{"/w/a.txt", "/w/Copies/a.txt"}
            << QStringList{"A:/w/a.txt", "A:/w/a.txt"};
        QTest::newRow("move, then copy")
            << QStringList{"move PDF", "copy Backup"} << QStringList{"/w/x.txt", "/w/PDF/Backup/y.txt"}
            << QStringList{"A:/w/x.txt", "A:/w/PDF/x.txt"};
        QTest::newRow("below the copy folder")
            << QStringList{"copy Copies"} << QStringList{"/w/Copies/sub/b.txt"} << QStringList{};
        QTest::newRow("deep below the copy folder, then Trash")
            << QStringList{"copy Documents/Copies", "trash"}
            << QStringList{"/w/Documents/Copies/sub/deep.txt", "/w/Documents/a.txt"}
            << QStringList{"A:/w/Documents/a.txt", "A:/w/Documents/a.txt"};
        QTest::newRow("the watched folder itself as copy folder")
            << QStringList{"copy /w", "trash"} << QStringList{"/w/sub/a.txt"}
            << QStringList{"A:/w/sub/a.txt", "A:/w/sub/a.txt"};
    }

    void leavesItsOwnCopiesAlone()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        const OrganizationRule r = writtenRule(QStringLiteral("A"), QStringLiteral("txt"), steps);
        QList<FileRecord> records;
        for (const QString &path : files)
            records.append(record(path));
        QCOMPARE(summary(engine().buildPlans(records, {r}, {}, false, false)), expected);
        QCOMPARE(summary(engine().buildPlans(records, r, {}, {}, false)), expected);
    }

    // A copy into the file's own folder would be the file itself: the step stays in the list, blocked with
    // the reason, and holds the steps after it, which count on a copy.
    void aCopyOntoTheFileItselfSaysWhy_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot and slash") << QStringLiteral(" ./ ");
        QTest::newRow("the folder itself, absolute") << QStringLiteral("/w");
    }

    void aCopyOntoTheFileItselfSaysWhy()
    {
        QFETCH(QString, value);
        OrganizationRule r = rule(QStringLiteral("A"), QStringLiteral("txt"), RuleActionKind::copyToFolder, value);
        r.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToTrash, QString()}};
        const QList<FileRecord> files{record(QStringLiteral("/w/a.txt"))};
        for (QList<OrganizationPlan> plans :
             {engine().buildPlans(files, {r}, {}, false, false), engine().buildPlans(files, r, {}, {}, false)}) {
            QCOMPARE(summary(plans), (QStringList{"A:/w/a.txt", "A:/w/a.txt"}));
            QCOMPARE(plans.at(0).executionBlockReason, std::optional(QStringLiteral("已跳过 · 复制目标就是文件本身")));
            QVERIFY(!plans.at(1).isBlocked());
            zavik::engine::holdStepsAfterHeldSteps(plans, ZavikLanguage::english);
            QVERIFY(plans.at(1).isHeldBy(OrganizationPlanBlockKind::earlierStep));
        }
    }

    // A folder another enabled rule copies into holds that rule's backups: the other rules leave them alone,
    // as they leave the folders it moves or archives into, or a Trash rule would take the backups next.
    void anotherRulesCopyFolderIsSettled_data()
    {
        QTest::addColumn<QStringList>("backupSteps"); // rule 1's pipeline, "<kind> <value>" per step
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QStringList>("expected"); // rule 2 trashes every picture it may take
        const QStringList copied{"1:/w/a.jpg", "2:/w/a.jpg", "1:/w/Sorted/a.jpg", "2:/w/Sorted/a.jpg"};
        QTest::newRow("relative copy folder") << QStringList{"copy Backup"} << true << copied;
        QTest::newRow("absolute copy folder") << QStringList{"copy /w/Backup/"} << true << copied;
        // The copy lands in Sorted/Backup: a folder named Backup beside Sorted is no backup of this rule.
        QTest::newRow("a copy after a move, where the move leaves the file")
            << QStringList{"move Sorted", "copy Backup"} << true
            << QStringList{"1:/w/a.jpg",        "1:/w/Sorted/a.jpg", "2:/w/a.jpg",
                           "1:/w/Backup/a.jpg", "1:/w/Sorted/a.jpg", "2:/w/Backup/a.jpg"};
        QTest::newRow("a disabled rule settles nothing")
            << QStringList{"copy Backup"} << false
            << QStringList{"2:/w/a.jpg", "2:/w/Backup/a.jpg", "2:/w/Sorted/a.jpg"};
    }

    void anotherRulesCopyFolderIsSettled()
    {
        QFETCH(QStringList, backupSteps);
        QFETCH(bool, enabled);
        QFETCH(QStringList, expected);
        OrganizationRule backup = writtenRule(QStringLiteral("1"), QStringLiteral("jpg"), backupSteps);
        backup.conflictStrategy = RuleConflictStrategy::continueMatching;
        backup.isEnabled = enabled;
        const OrganizationRule trash =
            rule(QStringLiteral("2"), QStringLiteral("jpg"), RuleActionKind::moveToTrash, QString());
        const QList<FileRecord> files{record(QStringLiteral("/w/a.jpg")), record(QStringLiteral("/w/Backup/a.jpg")),
                                      record(QStringLiteral("/w/Sorted/a.jpg"))};
        QCOMPARE(summary(engine().buildPlans(files, {backup, trash}, {}, false, false)), expected);
        // The Dry Run of the Trash rule alone leaves the backups alone too.
        const QStringList trashed = expected.filter(QRegularExpression(QStringLiteral("^2:")));
        QCOMPARE(summary(engine().buildPlans(files, trash, {}, {backup, trash}, false)), trashed);
    }

    // A rule whose destination is the watched folder has done its work on the files lying directly in it: they
    // are its own, and no suggestion moves them into a category folder for the rule to pull back up.
    void aFileInItsRulesOwnDestinationGetsNoSuggestion_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("dot") << QStringLiteral(".");
        QTest::newRow("dot and slash") << QStringLiteral("./");
        QTest::newRow("the watched folder, absolute") << QStringLiteral("/w");
        QTest::newRow("the watched folder, absolute with a slash") << QStringLiteral(" /w/ ");
    }

    void aFileInItsRulesOwnDestinationGetsNoSuggestion()
    {
        QFETCH(QString, value);
        const OrganizationRule up =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::moveToFolder, value);
        const QList<FileRecord> files{record(QStringLiteral("/w/x.pdf")), record(QStringLiteral("/w/sub/y.pdf")),
                                      record(QStringLiteral("/w/z.doc"))};
        QCOMPARE(summary(engine().buildPlans(files, {up}, {}, true, false)),
                 (QStringList{"A:/w/sub/y.pdf", "suggestion:/w/z.doc"}));
    }

    // A rule knows its own folders as the file system does: a watched folder reached through a link and a
    // destination spelt by the real path (or the other way round) are one folder, and on a card whose file
    // system takes names in any case for one (FAT) "Backup" and "backup" are too. A blocked copy is marked "!".
    void knowsItsFoldersHoweverTheyAreSpelt_data()
    {
        QTest::addColumn<QString>("watched"); // below the fixture's root: data/Documents, linked as home/Documents
        QTest::addColumn<QByteArray>("fileSystem");
        QTest::addColumn<Steps>("steps"); // "{root}" stands for the fixture's root
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        using K = RuleActionKind;
        const QStringList sorted{"PDF/Taxes/2024.pdf", "x.pdf"};
        QTest::newRow("watched through a link, destination by the real path")
            << "home/Documents" << QByteArray("ext4") << Steps{{K::moveToFolder, "{root}/data/Documents/PDF"}} << sorted
            << QStringList{"A:x.pdf"};
        QTest::newRow("watched by the real path, destination through the link")
            << "data/Documents" << QByteArray("ext4") << Steps{{K::moveToFolder, "{root}/home/Documents/PDF"}} << sorted
            << QStringList{"A:x.pdf"};
        QTest::newRow("copy folder by the real path")
            << "home/Documents" << QByteArray("ext4")
            << Steps{{K::copyToFolder, "{root}/data/Documents/Backup"}, {K::moveToTrash, ""}}
            << QStringList{"Backup/x.pdf", "x.pdf"} << QStringList{"A:x.pdf", "A:x.pdf"};
        QTest::newRow("a copy onto the file itself through the link")
            << "home/Documents" << QByteArray("ext4") << Steps{{K::copyToFolder, "{root}/data/Documents"}}
            << QStringList{"a.pdf"} << QStringList{"A:a.pdf!"};
        QTest::newRow("copy folder in another case on a FAT card")
            << "card" << QByteArray("vfat") << Steps{{K::copyToFolder, "Backup"}, {K::moveToTrash, ""}}
            << QStringList{"backup/x.pdf", "x.pdf"} << QStringList{"A:x.pdf", "A:x.pdf"};
        QTest::newRow("move folder in another case on an exFAT stick")
            << "card" << QByteArray("exfat") << Steps{{K::moveToFolder, "Sorted"}}
            << QStringList{"sorted/2024/x.pdf", "y.pdf"} << QStringList{"A:y.pdf"};
        QTest::newRow("names in another case on a file system that tells them apart")
            << "card" << QByteArray("ext4") << Steps{{K::copyToFolder, "Backup"}, {K::moveToTrash, ""}}
            << QStringList{"backup/x.pdf"} << QStringList{"A:backup/x.pdf", "A:backup/x.pdf"};
    }

    void knowsItsFoldersHoweverTheyAreSpelt()
    {
        QFETCH(QString, watched);
        QFETCH(QByteArray, fileSystem);
        QFETCH(Steps, steps);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("data/Documents")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("home")));
        QVERIFY(QFile::link(root.filePath(QStringLiteral("data/Documents")),
                            root.filePath(QStringLiteral("home/Documents"))));
        const QString folder = root.filePath(watched);
        QList<FileRecord> records;
        for (const QString &file : std::as_const(files)) {
            const QString path = folder + QLatin1Char('/') + file;
            QVERIFY(QDir().mkpath(QFileInfo(path).path()));
            QFile made(path);
            QVERIFY(made.open(QIODevice::WriteOnly));
            records.append(record(path, folder));
        }
        for (auto &[kind, value] : steps)
            value.replace(QStringLiteral("{root}"), root.path());
        const OrganizationRule r = pipelineRule(steps);
        RuleEngine e = engine();
        e.setFileSystemNamer([&](const QString &) { return fileSystem; });
        const auto shown = [&](const QList<OrganizationPlan> &plans) {
            QStringList lines;
            for (const OrganizationPlan &plan : plans)
                lines.append(QStringLiteral("A:") + plan.file.url.toLocalFile().mid(folder.size() + 1) +
                             (plan.isBlocked() ? QStringLiteral("!") : QString()));
            return lines;
        };
        QCOMPARE(shown(e.buildPlans(records, {r}, {}, false, false)), expected);
        QCOMPARE(shown(e.buildPlans(records, r, {}, {}, false)), expected);
        // Another rule leaves the rule's folders alone however they are spelt.
        OrganizationRule tag = rule(QStringLiteral("B"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, "t");
        QStringList untouched;
        for (const OrganizationPlan &plan : e.buildPlans(records, tag, {}, {r, tag}, false))
            untouched.append(QStringLiteral("A:") + plan.file.url.toLocalFile().mid(folder.size() + 1));
        for (const QString &line : std::as_const(expected))
            QVERIFY2(untouched.contains(QString(line).remove(QLatin1Char('!'))), qPrintable(line));
        QCOMPARE(untouched.size(), QSet<QString>(expected.cbegin(), expected.cend()).size());
    }

    void singleRuleIsNotSettledByItsOwnDestination()
    {
        // A moves PDFs to PDF, then to /w/Sorted. Only its last folder guards its files; its first one is no
        // settled destination for A itself, so a file there goes on to Sorted.
        OrganizationRule a =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::moveToFolder, QStringLiteral("PDF"));
        a.actionSteps = {{QUuid::createUuid(), RuleActionKind::moveToFolder, QStringLiteral("/w/Sorted")}};
        const QList<FileRecord> files{record(QStringLiteral("/w/PDF/x.pdf")),
                                      record(QStringLiteral("/w/Sorted/s/y.pdf"))};
        QVERIFY(engine().siblingSettledDestinations({a}, files).value(a.id).isEmpty());
        for (const QList<OrganizationPlan> &plans :
             {engine().buildPlans(files, {a}, {}, false, false), engine().buildPlans(files, a, {}, {}, false)}) {
            QCOMPARE(summary(plans), QStringList{"A:/w/PDF/x.pdf"});
            QCOMPARE(plans.constFirst().destinationURL.toLocalFile(), QStringLiteral("/w/Sorted/x.pdf"));
        }
    }

    // A rule leaves alone what lies in its last move or archive folder or anywhere below it: the user's own
    // sorting there is not undone. A destination that is the watched folder, or holds it, guards only the
    // folder itself, or the rule could never organise the watched folder's subfolders.
    void leavesFilesInAndBelowItsOwnDestination_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        using K = RuleActionKind;
        QTest::newRow("below the move folder")
            << Steps{{K::moveToFolder, "PDF"}} << "/w" << QStringList{"/w/PDF/Taxes/2024.pdf", "/w/x.pdf"}
            << QStringList{"A:/w/x.pdf"};
        QTest::newRow("deep below an absolute move folder")
            << Steps{{K::moveToFolder, " /w/Sorted/ "}} << "/w" << QStringList{"/w/Sorted/a/b/c.pdf"} << QStringList{};
        QTest::newRow("below the default archive folder")
            << Steps{{K::archiveToFolder, ""}} << "/w" << QStringList{"/w/归档/2023/old.pdf"} << QStringList{};
        QTest::newRow("below the last of two moves") << Steps{{K::moveToFolder, "Inbox"}, {K::moveToFolder, "/w/PDF"}}
                                                     << "/w" << QStringList{"/w/PDF/Taxes/t.pdf", "/w/Inbox/sub/z.pdf"}
                                                     << QStringList{"A:/w/Inbox/sub/z.pdf", "A:/w/Inbox/z.pdf"};
        QTest::newRow("a folder beside the destination with its name as prefix")
            << Steps{{K::moveToFolder, "PDF"}} << "/w" << QStringList{"/w/PDF2/x.pdf"}
            << QStringList{"A:/w/PDF2/x.pdf"};
        QTest::newRow("the watched folder itself")
            << Steps{{K::moveToFolder, "/w"}} << "/w" << QStringList{"/w/x.pdf", "/w/sub/y.pdf"}
            << QStringList{"A:/w/sub/y.pdf"};
        QTest::newRow("the watched folder itself, as a dot")
            << Steps{{K::moveToFolder, "."}} << "/w" << QStringList{"/w/x.pdf", "/w/sub/y.pdf"}
            << QStringList{"A:/w/sub/y.pdf"};
        QTest::newRow("a folder that holds the watched folder")
            << Steps{{K::moveToFolder, "/w"}} << "/w/in" << QStringList{"/w/in/x.pdf", "/w/in/sub/y.pdf"}
            << QStringList{"A:/w/in/x.pdf", "A:/w/in/sub/y.pdf"};
    }

    void leavesFilesInAndBelowItsOwnDestination()
    {
        QFETCH(Steps, steps);
        QFETCH(QString, folder);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        const OrganizationRule r = pipelineRule(steps);
        QList<FileRecord> records;
        for (const QString &path : files)
            records.append(record(path, folder));
        const RuleEngine e = engine();
        QCOMPARE(summary(e.buildPlans(records, {r}, {}, false, false)), expected);
        QCOMPARE(summary(e.buildPlans(records, r, {}, {}, false)), expected);
        // The background evaluates each new file on its own.
        QStringList oneByOne;
        for (const FileRecord &file : std::as_const(records))
            oneByOne += summary(e.buildPlans({file}, {r}, {}, false, false));
        QCOMPARE(oneByOne, expected);
        // The guard of a rule's plans built on their own answers the same.
        for (const FileRecord &file : std::as_const(records))
            QCOMPARE(e.isAlreadyInTerminalMoveDestination(file, e.evaluationContext(file).parentDirectoryPath, r),
                     !expected.contains(QStringLiteral("A:") + file.url.toLocalFile()));
    }

    // A rule whose step its row marks does nothing for its files, and they are still its files: they are
    // offered to no suggestion, and a rule that stops after a match keeps later rules off them.
    void aMarkedStepStillCountsAsApplied_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("expected");
        using K = RuleActionKind;
        QTest::newRow("an emptied destination") << Steps{{K::moveToFolder, ""}} << QStringList{};
        QTest::newRow("a destination of slashes and spaces") << Steps{{K::moveToFolder, " / "}} << QStringList{};
        QTest::newRow("a tag, then an emptied destination")
            << Steps{{K::assignLocalTag, "t"}, {K::moveToFolder, ""}} << QStringList{"A:/w/x.pdf"};
        QTest::newRow("a move, then an emptied destination")
            << Steps{{K::moveToFolder, "PDF"}, {K::moveToFolder, ""}} << QStringList{"A:/w/x.pdf"};
    }

    void aMarkedStepStillCountsAsApplied()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, expected);
        const OrganizationRule r = pipelineRule(steps);
        const OrganizationRule tag =
            rule(QStringLiteral("B"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("b"));
        const QList<FileRecord> files{record(QStringLiteral("/w/x.pdf"))};
        QCOMPARE(summary(engine().buildPlans(files, {r}, {}, true, false)), expected);
        QCOMPARE(summary(engine().buildPlans(files, {r, tag}, {}, true, false)), expected);
        QCOMPARE(summary(engine().buildPlans(files, r, {}, {r, tag}, true)), expected);
    }

    void collectsSettledDestinations()
    {
        const auto move = [](const char *name, const QString &value,
                             RuleActionKind kind = RuleActionKind::moveToFolder) {
            return rule(QString::fromLatin1(name), QStringLiteral("pdf"), kind, value);
        };
        OrganizationRule disabled = move("disabled", QStringLiteral("/srv/Off"));
        disabled.isEnabled = false;
        const QList<OrganizationRule> rules{
            move("relative", QStringLiteral("PDF")),
            move("absolute", QStringLiteral(" /srv/Sorted/ ")),
            move("archive", QString(), RuleActionKind::archiveToFolder),
            move("copy", QStringLiteral("Copies"), RuleActionKind::copyToFolder),
            move("root", QStringLiteral("/")),
            move("watched", QStringLiteral("/data/w1")),
            move("holder", QStringLiteral("/data")),
            move("up", QStringLiteral("..")),
            disabled,
            move("probe", QStringLiteral("/srv/Probe")),
        };
        const QList<FileRecord> files{record(QStringLiteral("/data/w1/a.pdf"), QStringLiteral("/data/w1")),
                                      record(QStringLiteral("/data/w2/b.pdf"), QStringLiteral("/data/w2/"))};
        const RuleEngine e = engine();
        const auto settled = e.siblingSettledDestinations(rules, files);
        QCOMPARE(settled.size(), 9);
        QVERIFY(!settled.contains(disabled.id));
        QStringList probe = settled.value(rules.constLast().id);
        probe.sort();
        QCOMPARE(probe, (QStringList{"/data/w1/Copies", "/data/w1/PDF", "/data/w1/归档", "/data/w2/Copies",
                                     "/data/w2/PDF", "/data/w2/归档", "/srv/Sorted"}));
        QVERIFY(!settled.value(rules.at(1).id).contains(QStringLiteral("/srv/Sorted")));

        QVERIFY(RuleEngine::isInsideSettledDestination(QStringLiteral("/srv/Sorted/x"), probe));
        QVERIFY(!RuleEngine::isInsideSettledDestination(QStringLiteral("/srv/Sorted2"), probe));
        QVERIFY(!RuleEngine::isInsideSettledDestination(QStringLiteral("/srv"), {}));
    }

    void appliesExclusionsAndSuggestions()
    {
        OrganizationRule excluding =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("t"));
        excluding.exclusions = {{QUuid::createUuid(), true, ExclusionKind::nameContains, QStringLiteral("draft")}};
        OrganizationRule disabled = excluding;
        disabled.isEnabled = false;
        const QList<ExclusionRule> global{
            {QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("/w/private/")}};
        const QList<FileRecord> files{record(QStringLiteral("/w/x.pdf")), record(QStringLiteral("/w/draft.pdf")),
                                      record(QStringLiteral("/w/private/p.pdf"))};
        const auto plans = engine().buildPlans(files, {excluding}, global, true, false);
        QCOMPARE(summary(plans), (QStringList{"A:/w/x.pdf", "suggestion:/w/draft.pdf"}));
        // With no enabled rule every file outside the global exclusions is offered to the suggestion.
        QCOMPARE(summary(engine().buildPlans(files, {disabled}, global, true, false)),
                 (QStringList{"suggestion:/w/x.pdf", "suggestion:/w/draft.pdf"}));
        QVERIFY(engine().buildPlans(files, {disabled}, global, false, false).isEmpty());
        QVERIFY(engine().buildPlans(files, disabled, global, {}, true).isEmpty());
    }

    void dropsPlansThatLeaveTheFileInPlace()
    {
        // The first move names the file's own folder and the date rename finds the date already there;
        // both leave the file where it is. The in-place kinds always do, and stay.
        OrganizationRule r =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::moveToFolder, QStringLiteral("/w"));
        r.actionSteps = {{QUuid::createUuid(), RuleActionKind::renameWithDate, QString()},
                         {QUuid::createUuid(), RuleActionKind::assignFinderTag, QStringLiteral("Red")},
                         {QUuid::createUuid(), RuleActionKind::deletePermanently, QString()},
                         {QUuid::createUuid(), RuleActionKind::moveToFolder, QStringLiteral("Sorted")}};
        FileRecord file = record(QStringLiteral("/w/2026-05-01-x.pdf"));
        file.modifiedAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0));
        const auto plans = engine().buildPlans({file}, r, {}, {}, false);
        QCOMPARE(plans.size(), 3);
        QCOMPARE(plans.at(0).actionKind, RuleActionKind::assignFinderTag);
        QCOMPARE(plans.at(1).actionKind, RuleActionKind::deletePermanently);
        QCOMPARE(plans.at(2).destinationURL.toLocalFile(), QStringLiteral("/w/Sorted/2026-05-01-x.pdf"));
    }

    // A step whose value its row marks plans nothing, in both variants, and the steps after it on the file
    // wait with it; the steps before it go on. A plain name without a token is planned for the foreground
    // alone: background automation leaves it, and the steps planned after it, to the user.
    void aStepItsRowMarksPlansNothing_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<QStringList>("destinations");
        QTest::addColumn<int>("unattended");
        using K = RuleActionKind;
        QTest::newRow("a move changed to a rename keeps its folder as the template")
            << Steps{{K::renameWithTemplate, "Documents/PDF"}, {K::assignLocalTag, "t"}} << QStringList{} << 0;
        QTest::newRow("an emptied destination") << Steps{{K::moveToFolder, ""}} << QStringList{} << 0;
        QTest::newRow("an emptied copy destination, then a tag")
            << Steps{{K::copyToFolder, " / "}, {K::assignLocalTag, "t"}} << QStringList{} << 0;
        QTest::newRow("a folder kept under the Trash")
            << Steps{{K::moveToTrash, "Documents/PDF"}} << QStringList{} << 0;
        QTest::newRow("the steps before it run")
            << Steps{{K::assignLocalTag, "t"}, {K::moveToFolder, ""}, {K::renameWithDate, ""}}
            << QStringList{"/w/Uni/Blatt 5.pdf"} << 1;
        QTest::newRow("a plain name, for the foreground")
            << Steps{{K::renameWithTemplate, "Resume"}, {K::moveToFolder, "Sorted"}}
            << QStringList{"/w/Resume.pdf", "/w/Sorted/Resume.pdf"} << 0;
        QTest::newRow("a template with a token runs unattended")
            << Steps{{K::renameWithTemplate, "{name}-old"}, {K::moveToFolder, "Sorted"}}
            << QStringList{"/w/Blatt 5-old.pdf", "/w/Sorted/Blatt 5-old.pdf"} << 2;
    }

    void aStepItsRowMarksPlansNothing()
    {
        QFETCH(Steps, steps);
        QFETCH(QStringList, destinations);
        QFETCH(int, unattended);
        OrganizationRule r = pipelineRule(steps);
        r.allowsBackgroundExecution = true;
        const QList<FileRecord> files{record(QStringLiteral("/w/Uni/Blatt 5.pdf"))};
        const QList<OrganizationPlan> all = engine().buildPlans(files, {r}, {}, true, false);
        const QList<OrganizationPlan> one = engine().buildPlans(files, r, {}, {}, true);
        for (const QList<OrganizationPlan> &plans : {all, one}) {
            QStringList planned;
            for (const OrganizationPlan &plan : plans)
                planned.append(plan.destinationURL.toLocalFile());
            QCOMPARE(planned, destinations);
        }
        QCOMPARE(PlanProjection::executableBackgroundPlans(all).size(), unattended);
    }

    void capsThePlans()
    {
        const OrganizationRule tag =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::assignLocalTag, QStringLiteral("t"));
        const QList<FileRecord> files = manyFiles(30000);
        QCOMPARE(engine().buildPlans(files, {tag}, {}, false, false).size(), 25000);
        QCOMPARE(engine().buildPlans(files, tag, {}, {}, false).size(), 25000);
        OrganizationRule twoSteps = tag;
        twoSteps.actionSteps = {{QUuid::createUuid(), RuleActionKind::assignFinderTag, QStringLiteral("t")}};
        // A file's plans go in whole, so the cap can be passed by one pipeline less one step.
        QList<FileRecord> odd = manyFiles(12501);
        QCOMPARE(engine().buildPlans(odd, {twoSteps}, {}, false, false).size(), 25000);
        odd.prepend(record(QStringLiteral("/w/other.doc")));
        twoSteps.actionSteps.append({QUuid::createUuid(), RuleActionKind::assignFinderTag, QStringLiteral("u")});
        QCOMPARE(engine().buildPlans(odd, {twoSteps}, {}, false, false).size(), 25002);
    }

    void cancellationGivesNothing()
    {
        zavik::CancellationToken token;
        int reads = 0;
        // The clock is read once per day test: cancel half-way through the files.
        const RuleEngine e = engine([&] {
            if (++reads == 50) token.cancel();
            return fixedNow;
        });
        OrganizationRule recent =
            rule(QStringLiteral("A"), QString(), RuleActionKind::assignLocalTag, QStringLiteral("t"));
        recent.conditionKind = RuleConditionKind::modifiedWithinDays;
        recent.conditionValue = QStringLiteral("7");
        const QList<FileRecord> files = manyFiles(100);
        QVERIFY(e.buildPlans(files, {recent}, {}, true, false, token).isEmpty());
        QVERIFY(reads >= 50 && reads < 100);
        reads = 0;
        const zavik::CancellationToken fresh;
        QCOMPARE(e.buildPlans(files, {recent}, {}, true, false, fresh).size(), 100);
        QVERIFY(e.buildPlans(files, recent, {}, {}, true, token).isEmpty());
    }

    void explainsOnlyTheFirstUnblockedPlans()
    {
        OrganizationRule r =
            rule(QStringLiteral("A"), QStringLiteral("pdf"), RuleActionKind::moveToFolder, QStringLiteral("Sorted"));
        QList<FileRecord> files = manyFiles(200);
        for (int i = 0; i < 10; ++i)
            files[i].projectContext.isInProject = true; // blocked: they use no budget
        const auto plans = engine().buildPlans(files, r, {}, {}, true);
        QCOMPARE(plans.size(), 200);
        qsizetype explained = 0;
        for (const auto &plan : plans)
            explained += plan.matchExplanation ? 1 : 0;
        QCOMPARE(explained, 170);
        QVERIFY(plans.at(169).matchExplanation && !plans.at(170).matchExplanation);
        QVERIFY(plans.at(0).matchExplanation->isMatch);
        QVERIFY(engine().buildPlans(files, {r}, {}, false, false).constFirst().matchExplanation == std::nullopt);
    }
};

QTEST_GUILESS_MAIN(TestPlanBuilding)
#include "tst_plan_building.moc"
