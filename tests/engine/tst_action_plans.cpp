/*
 * Pins down the plans that RuleEngine draws up for a file: where it would go, from where, under
 * which name and note, and when a plan is blocked. Helpers build a file record and a rule in
 * memory, and plansFor compiles the rule and returns one plan for the main action followed by
 * those of its steps, so paths under /w need not exist. The tests for suggested folders use real
 * temporary directories instead, because project markers are looked for on the disk. The engine
 * speaks simplified Chinese unless a test picks another language, hence the Chinese folder names
 * and messages expected here.
 */
#include "engine/action_kind_groups.h"
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// record() stamps this on its files, and the 2024-05-01 that a rename puts in front of a name
// comes from it.
const QDateTime mayFirst(QDate(2024, 5, 1), QTime(12, 0)); // local time, as the template formats it

RuleEngine engine()
{
    return RuleEngine({}, {}, {}, ZavikLanguage::simplifiedChinese);
}

// Describes a file without touching the disk. `folder` is the watched folder and not necessarily
// the file's parent: "/w/sub/a.pdf" with the default has the parent /w/sub but the folder /w.
FileRecord record(const QString &path, const QString &folder = QStringLiteral("/w"),
                  FileCategory category = FileCategory::documents)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(path);
    file.name = path.section(QLatin1Char('/'), -1);
    // The extension is what follows the last dot, in lower case, while the name keeps its
    // spelling: "a.PDF" has the extension "pdf". A dot at index 0 starts a hidden name and gives
    // no extension, just as no dot at all does.
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    file.fileExtension = dot > 0 ? file.name.mid(dot + 1).toLower() : QString();
    file.category = category;
    file.modifiedAt = mayFirst;
    file.folderURL = QUrl::fromLocalFile(folder);
    return file;
}

// A rule with one main action and optional further steps. Its condition asks for a dot in the
// name, which the files passed to plansFor have, so the tests can vary the action alone.
OrganizationRule rule(RuleActionKind kind, const QString &value, QList<RuleActionStep> steps = {})
{
    OrganizationRule rule;
    rule.name = QStringLiteral("Sort");
    rule.conditionKind = RuleConditionKind::nameContains;
    rule.conditionValue = QStringLiteral(".");
    rule.actionKind = kind;
    rule.actionValue = value;
    rule.actionSteps = std::move(steps);
    return rule;
}

RuleActionStep step(RuleActionKind kind, const QString &value = QString())
{
    return RuleActionStep{QUuid::createUuid(), kind, value};
}

// Compiles and plans with the same engine. The main action's plan is at index 0 and the steps
// follow in their order; `explain` asks for the match explanation, which chainsSteps checks.
QList<OrganizationPlan> plansFor(const FileRecord &file, const OrganizationRule &r, bool explain = false)
{
    const RuleEngine e = engine();
    return e.plans(file, e.compile(r), explain, true);
}

QString destination(const OrganizationPlan &plan)
{
    return plan.destinationURL.toLocalFile();
}

} // namespace

// Most tests are a pair: the _data method fills a table and the method of the same name runs once
// per row. The rows are the specification, so a changed expectation there is a changed behaviour
// of the engine.
class TestActionPlans : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the other tests. In test mode QStandardPaths leads to folders set
    // apart from the user's own, which also decides the trash path expected below.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void renamesWithTemplates_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("templateText");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default template") << "/w/a.pdf"
                                          << ""
                                          << "/w/2024-05-01-a.pdf";
        QTest::newRow("blank is the default") << "/w/a.pdf"
                                              << " \n"
                                              << "/w/2024-05-01-a.pdf";
        // Filling in this template would give 2024-05-01-2024-05-01-a.pdf, so a name that already
        // begins with the date is left as it is. The next row shows the limit: "{date} {name}"
        // does put the date in front again.
        QTest::newRow("already dated keeps its URL") << "/w/2024-05-01-a.pdf"
                                                     << "{date}-{name}.{ext}"
                                                     << "/w/2024-05-01-a.pdf";
        QTest::newRow("already dated, other template") << "/w/2024-05-01-a.pdf"
                                                       << "{date} {name}"
                                                       << "/w/2024-05-01 2024-05-01-a.pdf";
        // The template yields just "a", so the record's extension is added, in its lower-case
        // form. In the next row the result "a.PDF" already ends in that extension when case is
        // ignored, so nothing is added and the capitals stay.
        QTest::newRow("extension appended") << "/w/a.PDF"
                                            << "{name}"
                                            << "/w/a.pdf";
        QTest::newRow("extension test ignores case") << "/w/a.PDF"
                                                     << "{name}.PDF"
                                                     << "/w/a.PDF";
        // A template names a file and cannot open a folder: "2024-05-01/a" becomes "2024-05-01-a"
        // before the extension is added.
        QTest::newRow("slash becomes hyphen") << "/w/a.pdf"
                                              << "{date}/{name}"
                                              << "/w/2024-05-01-a.pdf";
        QTest::newRow("no extension keeps the dot") << "/w/Makefile"
                                                    << ""
                                                    << "/w/2024-05-01-Makefile.";
        QTest::newRow("category token in the engine's language") << "/w/a.pdf"
                                                                 << "{category}-{name}"
                                                                 << "/w/文档-a.pdf";
        QTest::newRow("tokens are case-sensitive") << "/w/a.pdf"
                                                   << "{NAME}"
                                                   << "/w/{NAME}.pdf";
        // Inserted text is not searched for tokens again. A second pass over "x{ext}" would turn
        // this file into xpdf.pdf.
        QTest::newRow("name holding a token stays literal") << "/w/x{ext}.pdf"
                                                            << "{name}.{ext}"
                                                            << "/w/x{ext}.pdf";
        QTest::newRow("name holding the date token") << "/w/{date}{category}.pdf"
                                                     << "{name}"
                                                     << "/w/{date}{category}.pdf";
        // Makefile has no extension, so "{ext}" leaves nothing to name the file with. The two rows
        // after it leave "." and "..", which name a directory rather than a file; in these cases
        // the old base name is used.
        QTest::newRow("empty result falls back to the base") << "/w/Makefile"
                                                             << "{ext}"
                                                             << "/w/Makefile";
        QTest::newRow("dot falls back to the base") << "/w/Makefile"
                                                    << "."
                                                    << "/w/Makefile";
        QTest::newRow("dot-dot falls back to the base") << "/w/Makefile"
                                                        << "{ext}.."
                                                        << "/w/Makefile";
        QTest::newRow("dot before the extension falls back") << "/w/a.pdf"
                                                             << "."
                                                             << "/w/a.pdf";
        // The base ends at the last dot, so "{name}" stands for "report.final" here and ".pdf" is
        // added to it.
        QTest::newRow("inner dots of the base stay") << "/w/report.final.pdf"
                                                     << "{name}"
                                                     << "/w/report.final.pdf";
        // The new name is placed in the record's watched folder, not in the parent of the path, so
        // a file in /w/sub comes out directly in /w.
        QTest::newRow("planned into the watched folder") << "/w/sub/a.pdf"
                                                         << "new-{name}"
                                                         << "/w/new-a.pdf";
    }

    void renamesWithTemplates()
    {
        QFETCH(QString, path);
        QFETCH(QString, templateText);
        QFETCH(QString, expected);
        QCOMPARE(RuleEngine::renamedURL(record(path), templateText, ZavikLanguage::simplifiedChinese).toLocalFile(),
                 expected);
    }

    void emptyNameFallsBackToTheRecordName()
    {
        // Needs a record without an extension. The dot of ".pdf" is at index 0, so record() finds
        // none, and the whole name has to serve as the base instead of an empty one.
        FileRecord file = record(QStringLiteral("/w/.pdf"));
        file.fileExtension.clear();
        QCOMPARE(RuleEngine::renamedURL(file, QStringLiteral("{name}"), ZavikLanguage::english).toLocalFile(),
                 QStringLiteral("/w/.pdf"));
    }

    void resolvesDestinations_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        using K = RuleActionKind;
        // Spaces and slashes around the value are dropped together, whatever their order: in the
        // next row " x/y / " loses a space, a slash and another space and leaves "x/y".
        QTest::newRow("relative move") << K::moveToFolder << " PDF/ "
                                       << "/w/a.pdf"
                                       << "/w/PDF/a.pdf";
        QTest::newRow("edges trimmed") << K::moveToFolder << " x/y / "
                                       << "/w/a.pdf"
                                       << "/w/x/y/a.pdf";
        QTest::newRow("inner folders") << K::copyToFolder << "x/y"
                                       << "/w/a.pdf"
                                       << "/w/x/y/a.pdf";
        // The leading slash survives the trimming, since it is what makes the value a path of its
        // own rather than a folder below /w.
        QTest::newRow("absolute") << K::moveToFolder << " /srv/Sorted "
                                  << "/w/a.pdf"
                                  << "/srv/Sorted/a.pdf";
        QTest::newRow("archive default") << K::archiveToFolder << ""
                                         << "/w/a.pdf"
                                         << "/w/归档/a.pdf";
        // An empty value has a default folder for archiving and another, nested in it, for
        // compressing. The archive's name swaps just the last extension: report.final.pdf becomes
        // report.final.zip.
        QTest::newRow("compress default") << K::compressToArchive << ""
                                          << "/w/report.final.pdf"
                                          << "/w/归档/压缩包/report.final.zip";
        QTest::newRow("compress into a folder") << K::compressToArchive << "Zips"
                                                << "/w/a.pdf"
                                                << "/w/Zips/a.zip";
        // Actions that lead to no other place give the file's own path as the destination, so that
        // source and destination are equal.
        QTest::newRow("delete in place") << K::deletePermanently << ""
                                         << "/w/a.pdf"
                                         << "/w/a.pdf";
        QTest::newRow("script in place") << K::runShellScript << "echo"
                                         << "/w/a.pdf"
                                         << "/w/a.pdf";
    }

    void resolvesDestinations()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const auto plans = plansFor(record(path), rule(kind, value));
        QCOMPARE(plans.size(), 1);
        QCOMPARE(destination(plans.at(0)), expected);
        QCOMPARE(plans.at(0).sourceURL, record(path).url);
        // The plan carries the value as it was typed, spaces and slashes included; trimming
        // affects the destination alone.
        QCOMPARE(plans.at(0).actionValue, std::optional<QString>(value));
        // Planning leaves open whether source and destination share a volume.
        QCOMPARE(plans.at(0).volumeRelationship, OrganizationPlanVolumeRelationship::unresolved);
    }

    // A value beginning with "~" alone or "~/" names the home folder, as in a shell: it is a folder of its own,
    // never a folder named "~" in the watched folder, planned for the foreground as any folder outside, and
    // its row is not marked. Any other "~" is part of a name.
    void aTildeNamesTheHomeFolder_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("folder"); // the destination folder, "~" for the home folder
        QTest::newRow("a folder in the home folder") << "~/Documents/PDF"
                                                     << "~/Documents/PDF";
        QTest::newRow("trimmed, with a trailing slash") << " ~/Documents/PDF/ "
                                                        << "~/Documents/PDF";
        QTest::newRow("the home folder") << "~"
                                         << "~";
        QTest::newRow("the home folder with a slash") << "~/"
                                                      << "~";
        QTest::newRow("another user's home is not looked up") << "~ann/PDF"
                                                              << "/w/~ann/PDF";
        QTest::newRow("a tilde inside a name") << "PDF~/old"
                                               << "/w/PDF~/old";
    }

    void aTildeNamesTheHomeFolder()
    {
        QFETCH(QString, value);
        QFETCH(QString, folder);
        const QString home = QDir::homePath();
        // Turns the table's "~" into the real home folder: "~/Documents/PDF" becomes the home path
        // plus "/Documents/PDF". "/w/~ann/PDF" begins with a slash and stays as written.
        if (folder.startsWith(QLatin1Char('~'))) folder = home + folder.mid(1);
        // Decides both the origin expected below and the answer of the last check. It relies on
        // the home folder not lying under /w.
        const bool outside = !folder.startsWith(QLatin1String("/w/"));
        for (const RuleActionKind kind : {RuleActionKind::moveToFolder, RuleActionKind::copyToFolder}) {
            const auto plans = plansFor(record(QStringLiteral("/w/x.pdf")), rule(kind, value));
            QCOMPARE(plans.size(), 1);
            QCOMPARE(destination(plans.at(0)), folder + QStringLiteral("/x.pdf"));
            QVERIFY(!plans.at(0).isBlocked());
            QCOMPARE(plans.at(0).origin,
                     outside ? OrganizationPlanOrigin::foregroundOnly : OrganizationPlanOrigin::manual);
            QVERIFY(!actionValueProblem(kind, value));
        }
        // A file already there is where the rule puts it.
        FileRecord sorted = record(folder + QStringLiteral("/x.pdf"), home);
        const RuleEngine e = engine();
        const OrganizationRule move = rule(RuleActionKind::moveToFolder, value);
        // The record's watched folder is the home folder here, not /w. A "~" value resolves to the
        // same place for it, so the file is already where it belongs. "PDF~/old" is relative and
        // now means a folder inside the home folder, while the file lies in /w/PDF~/old, so the
        // answer is false.
        QCOMPARE(e.isAlreadyInTerminalMoveDestination(sorted, e.evaluationContext(sorted).parentDirectoryPath, move),
                 outside);
    }

    // As the guards read it, a value naming no folder is the base itself; such a move plans nothing.
    void aValueNamingNoFolderIsTheBase()
    {
        const QUrl base = QUrl::fromLocalFile(QStringLiteral("/w"));
        for (const QString &value : {QString(), QStringLiteral("// /")}) {
            QCOMPARE(RuleEngine::resolvedDestinationFolder(value, base, QString()), base);
            // The file lies in /w/sub while the base is /w, so a move to the base would change its
            // place. An empty list therefore means that the value was turned down, not that the
            // file was already there.
            QVERIFY(
                plansFor(record(QStringLiteral("/w/sub/a.pdf")), rule(RuleActionKind::moveToFolder, value)).isEmpty());
        }
    }

    void trashesIntoTheUsersTrash()
    {
        const auto plans = plansFor(record(QStringLiteral("/w/a.pdf")), rule(RuleActionKind::moveToTrash, {}));
        // Follows the desktop's trash layout, in which the files themselves lie in Trash/files
        // under the data folder. The expected path is taken from QStandardPaths and so depends on
        // the test mode set in initTestCase.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                              QStringLiteral("/Trash/files/a.pdf");
        QCOMPARE(destination(plans.at(0)), trash);
    }

    void confinesDestinations_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<DestinationConfinement>("confinement");
        using C = DestinationConfinement;
        QTest::newRow("relative inside") << "PDF" << C::withinSourceFolder;
        // A value that names nothing stands for the watched folder itself, which counts as inside;
        // so does the next one, which has nothing left once slashes and spaces are gone.
        QTest::newRow("empty") << "" << C::withinSourceFolder;
        QTest::newRow("slashes and spaces") << " / / " << C::withinSourceFolder;
        // What counts is the resolved path and not the presence of "..": this one ends at /w/y.
        QTest::newRow("up and back in") << "x/../y" << C::withinSourceFolder;
        QTest::newRow("escaping") << "../Elsewhere" << C::escapesSourceFolder;
        // Resolves to /w2, which begins with the characters "/w" without lying in that folder.
        // Comparing plain text prefixes would let it pass, here and in the absolute row below.
        QTest::newRow("escaping to a sibling") << "../w2" << C::escapesSourceFolder;
        QTest::newRow("absolute inside") << "/w/Sorted" << C::withinSourceFolder;
        // An absolute path outside is told apart from a relative one that climbs out: the first is
        // still planned, for the foreground, and the second is blocked, as
        // blocksEscapesAndConfinesAbsoluteMoves shows.
        QTest::newRow("absolute outside") << "/home/u/Sorted" << C::absoluteOutsideSourceFolder;
        QTest::newRow("absolute sibling sharing a prefix") << "/w2" << C::absoluteOutsideSourceFolder;
        // The system stops at a NUL, so the folder reached is not the one the text resolves to.
        QTest::newRow("NUL, resolving inside")
            << QStringLiteral("../.config/evil") + QChar(0) + QStringLiteral("/../../w/sub") << C::escapesSourceFolder;
        // Cut off at the NUL this would still be /w/sub, inside the folder. The NUL alone is
        // enough to count as an escape.
        QTest::newRow("NUL, absolute inside") << QStringLiteral("/w/sub") + QChar(0) << C::escapesSourceFolder;
    }

    void confinesDestinations()
    {
        QFETCH(QString, value);
        QFETCH(DestinationConfinement, confinement);
        QCOMPARE(RuleEngine::destinationConfinement(value, QUrl::fromLocalFile(QStringLiteral("/w"))), confinement);
    }

    void blocksEscapesAndConfinesAbsoluteMoves()
    {
        const FileRecord file = record(QStringLiteral("/w/a.pdf"));
        auto plans = plansFor(file, rule(RuleActionKind::moveToFolder, QStringLiteral("../Elsewhere"),
                                         {step(RuleActionKind::renameWithTemplate, QStringLiteral("x-{name}"))}));
        // A blocked action still yields a plan, which carries the reason, and the steps after it
        // are planned as well.
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans.at(0).executionBlockReason,
                 std::optional<QString>(QStringLiteral("目的地逃出监控文件夹，已阻止执行")));
        // The blocked move leaves the file where it was for the rename.
        QCOMPARE(plans.at(1).sourceURL, file.url);
        QCOMPARE(destination(plans.at(1)), QStringLiteral("/w/x-a.pdf"));

        // An absolute folder outside is not blocked but marked foregroundOnly; one inside /w, just
        // below, is treated like a relative value and stays manual.
        plans = plansFor(file, rule(RuleActionKind::moveToFolder, QStringLiteral("/home/u/Sorted")));
        QCOMPARE(plans.at(0).origin, OrganizationPlanOrigin::foregroundOnly);
        QVERIFY(!plans.at(0).executionBlockReason);
        plans = plansFor(file, rule(RuleActionKind::moveToFolder, QStringLiteral("/w/Sorted")));
        QCOMPARE(plans.at(0).origin, OrganizationPlanOrigin::manual);
    }

    void blocksPathsWithNul_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("value");
        const QString nul(QChar(0));
        using K = RuleActionKind;
        // Read as text, the three ".." after the NUL undo "evil.desktop", "autostart" and
        // ".config", and the path seems to end in /w/sub. Read up to the NUL, it names a file in
        // another folder altogether.
        QTest::newRow("move") << K::moveToFolder << "../.config/autostart/evil.desktop" + nul + "/../../../w/sub";
        QTest::newRow("archive") << K::archiveToFolder << "Old" + nul + "/x";
        QTest::newRow("copy, absolute") << K::copyToFolder << "/w/sub" + nul;
        QTest::newRow("compress") << K::compressToArchive << "Zips" + nul;
        // A template gives a file name and not a folder, yet a NUL in it is blocked with the same
        // reason as in a destination.
        QTest::newRow("rename template") << K::renameWithTemplate << "keep" + nul + "{name}";
    }

    void blocksPathsWithNul()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, value);
        const FileRecord file = record(QStringLiteral("/w/notes.txt"));
        const auto plans =
            plansFor(file, rule(kind, value, {step(RuleActionKind::renameWithTemplate, QStringLiteral("x-{name}"))}));
        QCOMPARE(plans.size(), 2);
        QCOMPARE(plans.at(0).executionBlockReason,
                 std::optional<QString>(QStringLiteral("目的地逃出监控文件夹，已阻止执行")));
        // Blocking does not turn the plan into a foregroundOnly one; the origin stays what it
        // would be for a folder inside.
        QCOMPARE(plans.at(0).origin, OrganizationPlanOrigin::manual);
        // The blocked step leaves the file where it was for the next one.
        QCOMPARE(plans.at(1).sourceURL, file.url);
        QVERIFY(!plans.at(1).executionBlockReason);
    }

    void chainsSteps()
    {
        const FileRecord file = record(QStringLiteral("/w/a.pdf"));
        auto plans = plansFor(
            file, rule(RuleActionKind::moveToFolder, QStringLiteral("PDF"), {step(RuleActionKind::renameWithDate)}),
            true);
        QCOMPARE(plans.size(), 2);
        // A move hands its destination on as the next step's source.
        QCOMPARE(plans.at(1).sourceURL, plans.at(0).destinationURL);
        QCOMPARE(destination(plans.at(1)), QStringLiteral("/w/PDF/2024-05-01-a.pdf"));
        // The record for the second step has the new folder as its watched folder, which is why
        // the rename stays in /w/PDF instead of going back to /w. The id is kept, so both plans
        // still speak of the same file.
        QCOMPARE(plans.at(1).file.folderURL, QUrl::fromLocalFile(QStringLiteral("/w/PDF")));
        QCOMPARE(plans.at(1).file.name, QStringLiteral("a.pdf"));
        QCOMPARE(plans.at(1).file.id, file.id);
        QVERIFY(plans.at(0).matchExplanation);
        QCOMPARE(plans.at(0).matchExplanation, plans.at(1).matchExplanation);

        plans = plansFor(
            file, rule(RuleActionKind::copyToFolder, QStringLiteral("Copies"), {step(RuleActionKind::renameWithDate)}));
        // A copy leaves the original where it is, so the next step works on the original: the
        // rename ends in /w and not in /w/Copies.
        QCOMPARE(plans.at(1).sourceURL, file.url);
        QCOMPARE(destination(plans.at(1)), QStringLiteral("/w/2024-05-01-a.pdf"));
    }

    void notesTagSteps()
    {
        const FileRecord file = record(QStringLiteral("/w/a.pdf"));
        const auto plans = plansFor(file, rule(RuleActionKind::assignLocalTag, QStringLiteral("  Work "),
                                               {step(RuleActionKind::assignFinderTag, QStringLiteral("Red")),
                                                step(RuleActionKind::assignFinderTag, QStringLiteral(" "))}));
        // The note shows the tag without its spaces, while actionValue below keeps them. The two
        // tag kinds have different wording.
        QCOMPARE(plans.at(0).note, QStringLiteral("添加标签：Work"));
        QCOMPARE(plans.at(0).actionValue, std::optional<QString>(QStringLiteral("  Work ")));
        QCOMPARE(plans.at(0).destinationURL, file.url);
        QCOMPARE(plans.at(1).note, QStringLiteral("添加文件标签：Red"));
        // A blank tag leaves nothing to announce, so the note falls back to the rule's name.
        QCOMPARE(plans.at(2).note, QStringLiteral("Sort"));
    }

    void gatesProjectFiles_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<bool>("gated");
        using K = RuleActionKind;
        // The table is built from the enum itself. A kind added later is expected to be gated
        // until it is listed among the exceptions here, which are copying, compressing and the two
        // ways of tagging.
        for (const K kind : zavik::allCases<K>()) {
            const bool gated = kind != K::copyToFolder && kind != K::compressToArchive && kind != K::assignLocalTag &&
                               kind != K::assignFinderTag;
            QTest::newRow(qPrintable(zavik::rawValue(kind))) << kind << gated;
        }
    }

    void gatesProjectFiles()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(bool, gated);
        FileRecord file = record(QStringLiteral("/w/app/src/a.pdf"));
        file.projectContext.isInProject = true;
        // A kind that takes no value plans nothing while it keeps one.
        OrganizationRule r = rule(kind, zavik::engine::takesValue(kind) ? QStringLiteral("Sorted") : QString());
        const auto blocked = plansFor(file, r).at(0);
        QCOMPARE(blocked.executionBlockReason.has_value(), gated);
        if (gated) QCOMPARE(blocked.note, QStringLiteral("已跳过 · 位于项目内"));

        // A build artifact passes although it still lies in a project: this flag outweighs
        // isInProject.
        file.projectContext.isBuildArtifact = true;
        QVERIFY(!plansFor(file, r).at(0).executionBlockReason);
        // Set back so that the last check rests on the rule's own permission alone.
        file.projectContext.isBuildArtifact = false;
        r.allowsProjectFiles = true;
        QVERIFY(!plansFor(file, r).at(0).executionBlockReason);
    }

    void plansAreEqualButForTheirIdentity()
    {
        const FileRecord file = record(QStringLiteral("/w/a.pdf"));
        const OrganizationRule r = rule(RuleActionKind::archiveToFolder, {});
        auto first = plansFor(file, r, true).at(0);
        const auto second = plansFor(file, r, true).at(0);
        // Equality includes the id, which is new for each planning. Copying it over makes the
        // comparison cover the remaining fields, and asking for the explanation brings that into
        // it too.
        QVERIFY(first.id != second.id);
        first.id = second.id;
        QCOMPARE(first, second);
    }

    // A category reaches the disk in the program's language, whether as a renamed file's part or as a
    // suggested folder; the stored value "文档" is for matching only.
    void categoriesAreNamedInTheLanguage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<FileCategory>("category");
        QTest::addColumn<QString>("name");
        QTest::newRow("English documents") << ZavikLanguage::english << FileCategory::documents << "Documents";
        QTest::newRow("German images") << ZavikLanguage::german << FileCategory::images << "Bilder";
        QTest::newRow("Japanese audio") << ZavikLanguage::japanese << FileCategory::audio << "オーディオ";
        QTest::newRow("French videos") << ZavikLanguage::french << FileCategory::videos << "Vidéos";
        QTest::newRow("Chinese archives") << ZavikLanguage::simplifiedChinese << FileCategory::archives << "压缩包";
    }

    void categoriesAreNamedInTheLanguage()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(FileCategory, category);
        QFETCH(QString, name);
        QTemporaryDir folder;
        const FileRecord file = record(folder.path() + QStringLiteral("/a.pdf"), folder.path(), category);
        const RuleEngine e({}, {}, {}, language);
        const OrganizationRule r = rule(RuleActionKind::renameWithTemplate, QStringLiteral("{category} {name}"));
        // The template has no extension, so for English the stem "Documents a" gets ".pdf" added.
        QCOMPARE(destination(e.plans(file, e.compile(r), false, true).at(0)),
                 folder.path() + u'/' + name + QStringLiteral(" a.pdf"));
        // smartSuggestionPlan records in this map whether a folder is a project, keyed by its
        // path; it starts empty for each row.
        QHash<QString, bool> cache;
        const auto suggestion = e.smartSuggestionPlan(file, e.evaluationContext(file), cache);
        QVERIFY(suggestion);
        // The same word now names a folder and the file keeps its name: Documents/a.pdf where the
        // rename gave "Documents a.pdf".
        QCOMPARE(destination(*suggestion), folder.path() + u'/' + name + QStringLiteral("/a.pdf"));
    }

    void suggestsCategoryFolders()
    {
        QTemporaryDir plain;
        QTemporaryDir project;
        // Two different signs of a project: a .git folder, and below an entry whose name ends in
        // .xcodeproj. Empty directories are enough for both.
        QVERIFY(QDir(project.path()).mkdir(QStringLiteral(".git")));
        QTemporaryDir xcode;
        QVERIFY(QDir(xcode.path()).mkdir(QStringLiteral("App.xcodeproj")));
        const RuleEngine e = engine();
        QHash<QString, bool> cache;
        const auto suggest = [&](const FileRecord &file) {
            return e.smartSuggestionPlan(file, e.evaluationContext(file), cache);
        };

        const FileRecord photo =
            record(plain.path() + QStringLiteral("/photo.jpg"), plain.path(), FileCategory::images);
        const auto plan = suggest(photo);
        QVERIFY(plan);
        QCOMPARE(destination(*plan), plain.path() + QStringLiteral("/图片/photo.jpg"));
        QCOMPARE(plan->note, QStringLiteral("智能分类建议"));
        // A suggestion comes from no rule, so code that handles plans has to cope with a missing
        // rule and a missing value.
        QVERIFY(!plan->rule && !plan->actionValue);
        QCOMPARE(plan->actionKind, RuleActionKind::moveToFolder);
        QCOMPARE(cache.value(plain.path()), false);

        // Refusals follow. The first file lies in a subfolder rather than directly in the watched
        // folder; the next two are refused for their category, code and other; the last two
        // because their folder is itself a project.
        QVERIFY(!suggest(record(plain.path() + QStringLiteral("/sub/photo.jpg"), plain.path(), FileCategory::images)));
        QVERIFY(!suggest(record(plain.path() + QStringLiteral("/main.cpp"), plain.path(), FileCategory::code)));
        QVERIFY(!suggest(record(plain.path() + QStringLiteral("/x.bin"), plain.path(), FileCategory::other)));
        QVERIFY(!suggest(record(project.path() + QStringLiteral("/photo.jpg"), project.path(), FileCategory::images)));
        QVERIFY(!suggest(record(xcode.path() + QStringLiteral("/photo.jpg"), xcode.path(), FileCategory::images)));
        // Differs from the accepted photo in this one flag, so the refusal can come from nothing
        // else.
        FileRecord inProject = photo;
        inProject.projectContext.isInProject = true;
        QVERIFY(!suggest(inProject));
        // A folder that does not exist is simply no project.
        QVERIFY(!RuleEngine::isProjectDirectory(QUrl::fromLocalFile(plain.path() + QStringLiteral("/missing"))));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include below brings in
// what moc generates for a Q_OBJECT class defined in a .cpp file, and has to follow the class.
QTEST_GUILESS_MAIN(TestActionPlans)
#include "tst_action_plans.moc"
