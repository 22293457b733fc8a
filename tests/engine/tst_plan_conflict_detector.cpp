/*
 * Runs lists of file plans through the conflict detector and checks what becomes of a destination
 * that is taken, on disk or by an earlier plan, under the rename and skip strategies. For a table
 * row, plansFrom builds the plans from short text, resolve works on them with onDisk answering
 * which paths exist, and described turns the outcomes back into text for comparison. The order of
 * the specs in a row matters, because an earlier plan can reserve a destination and change where a
 * later plan finds its file. Separate tests cover the end of numbering, the conflict texts and
 * index, and the check tokens.
 */
#include "engine/plan_conflict_detector.h"

#include <QRegularExpression>
#include <QTest>

using Strategy = PlanConflictDetector::Strategy;
// Lets a Strategy be held in a test data column, so it has to come before the addColumn and QFETCH
// calls that use the type.
Q_DECLARE_METATYPE(PlanConflictDetector::Strategy)

namespace {

// "move a /w/a.pdf -> /w/Docs/a.pdf": action, the file's label (plans with one label touch one file),
// source and destination.
QList<OrganizationPlan> plansFrom(const QStringList &specs)
{
    static const QHash<QString, RuleActionKind> kinds{
        {QStringLiteral("move"), RuleActionKind::moveToFolder},
        {QStringLiteral("copy"), RuleActionKind::copyToFolder},
        {QStringLiteral("rename"), RuleActionKind::renameWithTemplate},
        {QStringLiteral("trash"), RuleActionKind::moveToTrash},
        {QStringLiteral("tag"), RuleActionKind::assignLocalTag},
    };
    // Both tables live for one call, so a label ties plans together within one row and means
    // nothing in the next.
    QHash<QString, QUuid> fileIDs;
    QHash<QString, OrganizationRule> rules;
    QList<OrganizationPlan> plans;
    for (const QString &spec : specs) {
        // The arrow is a field of its own, at index 3, which puts the destination at index 4. No
        // path in a spec may contain a blank, as it would shift the fields.
        const QStringList parts = spec.split(QLatin1Char(' '));
        OrganizationPlan plan;
        // The action must be spelled as in the table above: value() gives a default kind for an
        // unknown word and reports nothing.
        plan.actionKind = kinds.value(parts.at(0));
        // "a/2": file a, by a second rule; a file's steps are one rule's otherwise.
        const QString file = parts.at(1).section(QLatin1Char('/'), 0, 0);
        // "a/2" gives file "a" and rule "2"; a plain "a" gives an empty rule, and the plan keeps
        // the one it was constructed with.
        const QString rule = parts.at(1).section(QLatin1Char('/'), 1);
        if (!fileIDs.contains(file)) fileIDs.insert(file, QUuid::createUuid());
        plan.file.id = fileIDs.value(file);
        // The subscript stores a rule at the first use of a suffix, so later specs with that
        // suffix get copies of the same one.
        if (!rule.isEmpty()) plan.rule = rules[rule];
        plan.sourceURL = QUrl::fromLocalFile(parts.at(2));
        plan.file.url = plan.sourceURL;
        plan.file.name = parts.at(2).section(QLatin1Char('/'), -1);
        plan.destinationURL = QUrl::fromLocalFile(parts.at(4));
        plans.append(plan);
    }
    return plans;
}

// "<source> -> <destination>", then " disk" or " reserved" for a conflict and " skipped".
QStringList described(const QList<PlanConflictDetector::Outcome> &outcomes)
{
    QStringList lines;
    for (const auto &outcome : outcomes) {
        QString line = outcome.plan.sourceURL.toLocalFile() + QStringLiteral(" -> ") +
                       outcome.plan.destinationURL.toLocalFile();
        // A plan can be skipped without a conflict of its own, when a step it depends on was
        // skipped, so the two marks are written independently.
        if (outcome.conflict) {
            line += outcome.conflict->kind == PlanConflictDetector::ConflictKind::destinationExistsOnDisk
                        ? QStringLiteral(" disk")
                        : QStringLiteral(" reserved");
        }
        if (outcome.isSkipped) line += QStringLiteral(" skipped");
        lines.append(line);
    }
    return lines;
}

// Paths are matched as exact strings, with no cleaning of dot segments, so a row can tell which
// spelling the detector asks about. The lambda keeps its own copy of the list and may outlive the
// argument.
PlanConflictDetector::PathExists onDisk(const QStringList &paths)
{
    return [paths](const QString &path) { return paths.contains(path); };
}

} // namespace

class TestPlanConflictDetector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesDestinations_data()
    {
        // Names and types here must match the QFETCH lines in resolvesDestinations, and a row
        // streams its values in this column order.
        QTest::addColumn<QStringList>("plans");
        QTest::addColumn<QStringList>("disk");
        QTest::addColumn<Strategy>("strategy");
        QTest::addColumn<QStringList>("expected");

        const QStringList threeToOne{QStringLiteral("move a /w/a.pdf -> /w/Docs/a.pdf"),
                                     QStringLiteral("move b /w/x/a.pdf -> /w/Docs/a.pdf"),
                                     QStringLiteral("move c /w/y/a.pdf -> /w/Docs/a.pdf")};
        // The first plan gets a.pdf. The second finds it reserved and takes a-1.pdf, which is then
        // reserved too, so the third has to go on to a-2.pdf.
        QTest::newRow("three to one, renamed")
            << threeToOne << QStringList() << Strategy::autoRename
            << QStringList{"/w/a.pdf -> /w/Docs/a.pdf", "/w/x/a.pdf -> /w/Docs/a-1.pdf reserved",
                           "/w/y/a.pdf -> /w/Docs/a-2.pdf reserved"};
        // A skipped plan keeps its planned destination in the outcome instead of a numbered one.
        QTest::newRow("three to one, skipped")
            << threeToOne << QStringList() << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/Docs/a.pdf", "/w/x/a.pdf -> /w/Docs/a.pdf reserved skipped",
                           "/w/y/a.pdf -> /w/Docs/a.pdf reserved skipped"};

        // The disk is asked with the path as written, the reservations with the standardized one.
        const QStringList both{QStringLiteral("move a /w/a.pdf -> /w/Docs/a.pdf"),
                               QStringLiteral("move b /w/b/a.pdf -> /w/Docs/sub/../a.pdf")};
        // The second destination is taken both ways: its raw spelling is on the disk list and its
        // standardized form, /w/Docs/a.pdf, is reserved by the first plan. The disk is the kind
        // reported. The numbered name keeps the folder as written, with sub/.. still in it.
        for (const Strategy strategy : {Strategy::autoRename, Strategy::skip}) {
            const bool skip = strategy == Strategy::skip;
            QTest::addRow("on disk and reserved, %s", skip ? "skip" : "rename")
                << both << QStringList{"/w/Docs/sub/../a.pdf"} << strategy
                << QStringList{"/w/a.pdf -> /w/Docs/a.pdf",
                               skip ? "/w/b/a.pdf -> /w/Docs/sub/../a.pdf disk skipped"
                                    : "/w/b/a.pdf -> /w/Docs/sub/../a-1.pdf disk"};
        }

        // A numbered candidate is checked against the disk as well: a.pdf and a-1.pdf exist, so
        // a-2.pdf is the first free name.
        QTest::newRow("numbered name already on disk")
            << QStringList{"move a /w/a.pdf -> /w/Docs/a.pdf"} << QStringList{"/w/Docs/a.pdf", "/w/Docs/a-1.pdf"}
            << Strategy::autoRename << QStringList{"/w/a.pdf -> /w/Docs/a-2.pdf disk"};
        // The number goes before the last dot only, giving archive.tar-1.gz, and at the end of a
        // name that has no dot.
        QTest::newRow("inner dot and no extension")
            << QStringList{"move a /w/archive.tar.gz -> /w/A/archive.tar.gz", "move b /w/Makefile -> /w/A/Makefile"}
            << QStringList{"/w/A/archive.tar.gz", "/w/A/Makefile"} << Strategy::autoRename
            << QStringList{"/w/archive.tar.gz -> /w/A/archive.tar-1.gz disk", "/w/Makefile -> /w/A/Makefile-1 disk"};

        // The move was planned from the file's first place; it follows the rename.
        const QStringList renameThenMove{QStringLiteral("rename a /w/a.pdf -> /w/2024-a.pdf"),
                                         QStringLiteral("move a /w/a.pdf -> /w/Docs/a.pdf")};
        // The move keeps its folder but takes the file's current name: /w/Docs/a.pdf becomes
        // /w/Docs/2024-a.pdf. That path is on disk, although the one first planned is free, so the
        // check must come after the re-pointing.
        QTest::newRow("rename then move, renamed")
            << renameThenMove << QStringList{"/w/Docs/2024-a.pdf"} << Strategy::autoRename
            << QStringList{"/w/a.pdf -> /w/2024-a.pdf", "/w/2024-a.pdf -> /w/Docs/2024-a-1.pdf disk"};
        QTest::newRow("rename then move, skipped")
            << renameThenMove << QStringList{"/w/Docs/2024-a.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/2024-a.pdf", "/w/2024-a.pdf -> /w/Docs/2024-a.pdf disk skipped"};

        // Only a step that relocates the file changes the source of later plans. After the copy,
        // the move still starts from /w/a.pdf.
        QTest::newRow("copy leaves the file in place")
            << QStringList{"copy a /w/a.pdf -> /w/Backup/a.pdf", "move a /w/a.pdf -> /w/Docs/a.pdf"} << QStringList()
            << Strategy::autoRename << QStringList{"/w/a.pdf -> /w/Backup/a.pdf", "/w/a.pdf -> /w/Docs/a.pdf"};

        // Skipped, the move leaves the file where it was for another rule's plan after it.
        const QStringList moveThenRename{QStringLiteral("move a /w/a.pdf -> /w/Docs/a.pdf"),
                                         QStringLiteral("rename a/2 /w/a.pdf -> /w/2024-a.pdf")};
        QTest::newRow("skipped move keeps the projection")
            << moveThenRename << QStringList{"/w/Docs/a.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/Docs/a.pdf disk skipped", "/w/a.pdf -> /w/2024-a.pdf"};
        // A rename keeps its planned name and takes the file's current folder: with the file now
        // at /w/Docs/a-1.pdf, /w/2024-a.pdf becomes /w/Docs/2024-a.pdf.
        QTest::newRow("renamed move carries the file")
            << moveThenRename << QStringList{"/w/Docs/a.pdf"} << Strategy::autoRename
            << QStringList{"/w/a.pdf -> /w/Docs/a-1.pdf disk", "/w/Docs/a-1.pdf -> /w/Docs/2024-a.pdf"};

        // One rule's pipeline: each step planned where the one before leaves the file. A skipped step leaves
        // the file where it was; what holds its planned name is not that file, and the steps after it are
        // skipped with it.
        const QStringList renameMoveTag{QStringLiteral("rename a /w/a.pdf -> /w/2024-a.pdf"),
                                        QStringLiteral("move a /w/2024-a.pdf -> /w/Docs/2024-a.pdf"),
                                        QStringLiteral("tag a /w/Docs/2024-a.pdf -> /w/Docs/2024-a.pdf")};
        // Only the rename has a conflict. The two later steps are skipped without one and keep
        // their planned paths.
        QTest::newRow("pipeline, rename skipped")
            << renameMoveTag << QStringList{"/w/2024-a.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/2024-a.pdf disk skipped", "/w/2024-a.pdf -> /w/Docs/2024-a.pdf skipped",
                           "/w/Docs/2024-a.pdf -> /w/Docs/2024-a.pdf skipped"};
        QTest::newRow("pipeline, move skipped")
            << renameMoveTag << QStringList{"/w/Docs/2024-a.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/2024-a.pdf", "/w/2024-a.pdf -> /w/Docs/2024-a.pdf disk skipped",
                           "/w/Docs/2024-a.pdf -> /w/Docs/2024-a.pdf skipped"};
        // The number given to the first step travels on: the move and the tag both work with
        // 2024-a-1.pdf, and neither has a conflict.
        QTest::newRow("pipeline, renamed on the way")
            << renameMoveTag << QStringList{"/w/2024-a.pdf"} << Strategy::autoRename
            << QStringList{"/w/a.pdf -> /w/2024-a-1.pdf disk", "/w/2024-a-1.pdf -> /w/Docs/2024-a-1.pdf",
                           "/w/Docs/2024-a-1.pdf -> /w/Docs/2024-a-1.pdf"};

        // Two rules move one file into the same folder: re-pointed after the first rule's rename and move,
        // the second rule's move finds the file already there, under the name the first gave it. That name
        // is the file's own; numbering would rename the file away from itself.
        const QStringList twoRulesOneFolder{QStringLiteral("rename a /w/a.png -> /w/2026-a.png"),
                                            QStringLiteral("move a /w/2026-a.png -> /w/Shots/2026-a.png"),
                                            QStringLiteral("move a/2 /w/a.png -> /w/Shots/a.png")};
        // The third plan, written as /w/a.png to /w/Shots/a.png, ends up with /w/Shots/2026-a.png
        // as source and destination. The second plan reserved that path, yet neither strategy may
        // count it as a conflict.
        for (const Strategy strategy : {Strategy::autoRename, Strategy::skip})
            QTest::addRow("two rules move into one folder, %s", strategy == Strategy::skip ? "skip" : "rename")
                << twoRulesOneFolder << QStringList() << strategy
                << QStringList{"/w/a.png -> /w/2026-a.png", "/w/2026-a.png -> /w/Shots/2026-a.png",
                               "/w/Shots/2026-a.png -> /w/Shots/2026-a.png"};
        // The first move is numbered to a-1.png because a.png exists. The second then starts at
        // a-1.png and stays there, rather than being numbered again.
        QTest::newRow("a move onto the place the file holds on disk")
            << QStringList{"move a /w/a.png -> /w/Shots/a.png", "move a /w/a.png -> /w/Shots/a.png"}
            << QStringList{"/w/Shots/a.png"} << Strategy::autoRename
            << QStringList{"/w/a.png -> /w/Shots/a-1.png disk", "/w/Shots/a-1.png -> /w/Shots/a-1.png"};

        // A Trash step rests on the copy before it: skipped, the copy holds it.
        QTest::newRow("skipped copy holds the Trash after it")
            << QStringList{"copy a /w/a.pdf -> /w/Backup/a.pdf", "trash a /w/a.pdf -> /t/a.pdf"}
            << QStringList{"/w/Backup/a.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/Backup/a.pdf disk skipped", "/w/a.pdf -> /t/a.pdf skipped"};

        // Both destinations are on the disk list and the strategy is skip, so a conflict check on
        // either kind of action would show up as a skipped line.
        QTest::newRow("trash and tag never conflict")
            << QStringList{"tag a /w/a.pdf -> /w/a.pdf", "trash b /w/b.pdf -> /t/b.pdf"}
            << QStringList{"/w/a.pdf", "/t/b.pdf"} << Strategy::skip
            << QStringList{"/w/a.pdf -> /w/a.pdf", "/w/b.pdf -> /t/b.pdf"};
    }

    void resolvesDestinations()
    {
        QFETCH(QStringList, plans);
        QFETCH(QStringList, disk);
        QFETCH(Strategy, strategy);
        QFETCH(QStringList, expected);
        const QList<OrganizationPlan> input = plansFrom(plans);
        const auto outcomes = PlanConflictDetector::resolve(input, strategy, onDisk(disk));
        // A failed comparison leaves the function here, so the loop below runs only when there is
        // one outcome for each plan and both lists can share an index.
        QCOMPARE(described(outcomes), expected);
        QList<PlanConflictDetector::Conflict> reported;
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            QCOMPARE(outcomes.at(i).id(), input.at(i).id);
            if (!outcomes.at(i).conflict) continue;
            reported.append(*outcomes.at(i).conflict);
            // A renamed plan goes exactly where its conflict says.
            if (!outcomes.at(i).isSkipped)
                QCOMPARE(outcomes.at(i).plan.destinationURL, outcomes.at(i).conflict->resolvedDestination);
        }
        // The conflicts alone must equal those of the full result, in plan order and with those of
        // skipped plans included. For "three to one" that is two entries, for b and then c.
        QCOMPARE(PlanConflictDetector::conflicts(input, strategy, onDisk(disk)), reported);
    }

    void givesUpNumberingAfter999()
    {
        // With every path reported as taken, no number can be free, so the search has to end by
        // itself. It then puts an uppercase UUID and a hyphen before the full file name, in the
        // same folder.
        const QUrl taken = PlanConflictDetector::availableDestination(
            QUrl::fromLocalFile(QStringLiteral("/w/a.pdf")), {}, [](const QString &) { return true; });
        const QRegularExpression uuidName(QStringLiteral("^/w/[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}-a\\.pdf$"));
        QVERIFY2(uuidName.match(taken.toLocalFile()).hasMatch(), qPrintable(taken.toLocalFile()));
        // A free destination comes back unchanged, without a number.
        const QUrl free = QUrl::fromLocalFile(QStringLiteral("/w/b.pdf"));
        QCOMPARE(PlanConflictDetector::availableDestination(free, {}, onDisk({})), free);
    }

    void describesAndIndexesConflicts()
    {
        const QUuid plan = QUuid::createUuid();
        const PlanConflictDetector::Conflict first{plan, QStringLiteral("a.pdf"),
                                                   QUrl::fromLocalFile(QStringLiteral("/w/a.pdf")),
                                                   QUrl::fromLocalFile(QStringLiteral("/w/a-1.pdf")),
                                                   PlanConflictDetector::ConflictKind::destinationExistsOnDisk};
        // The copy differs in its kind alone, which shows that equality takes the kind into
        // account and lets the index check below tell the two apart.
        PlanConflictDetector::Conflict second = first;
        second.kind = PlanConflictDetector::ConflictKind::reservedByEarlierPlan;
        QVERIFY(!(first == second));
        // Two conflicts with the same plan ID: the index keeps the first, so a later one must not
        // overwrite it.
        QCOMPARE(PlanConflictDetector::indexByPlanID({first, second}).value(plan), first);
        // The rename text names the file at the resolved destination, a-1.pdf, while the skip text
        // names the plan's own file, a.pdf.
        QCOMPARE(first.localizedDetail(Strategy::autoRename, ZavikLanguage::english),
                 QStringLiteral("The destination already exists; renamed to a-1.pdf before execution."));
        QCOMPARE(first.localizedDetail(Strategy::skip, ZavikLanguage::english),
                 QStringLiteral("The destination already exists; skipped a.pdf."));
        // The raw value of a strategy is this Chinese text whatever language the details are shown
        // in, so it must not be changed like a translation.
        QCOMPARE(zavik::caseFromRaw<Strategy>(QStringLiteral("跳过")), Strategy::skip);
    }

    void tokensIgnoreOrder()
    {
        const QUuid a = QUuid::createUuid();
        const QUuid b = QUuid::createUuid();
        // The token depends on the strategy and on which plans are given, but not on their order.
        const QString token = PlanConflictDetector::conflictCheckToken(Strategy::skip, {a, b});
        QCOMPARE(PlanConflictDetector::conflictCheckToken(Strategy::skip, {b, a}), token);
        QVERIFY(PlanConflictDetector::conflictCheckToken(Strategy::autoRename, {a, b}) != token);
        QVERIFY(PlanConflictDetector::conflictCheckToken(Strategy::skip, {a}) != token);
        // A token has three fields split by bars. Without plans the last two are 0, while the
        // first is the same as for two plans under the same strategy.
        const QString empty = PlanConflictDetector::conflictCheckToken(Strategy::skip, {});
        QVERIFY(empty.endsWith(QStringLiteral("|0|0")));
        QCOMPARE(empty.section(QLatin1Char('|'), 0, 0), token.section(QLatin1Char('|'), 0, 0));
        QCOMPARE(token.count(QLatin1Char('|')), 2);
    }
};

// A core application without a GUI is enough here. The moc include that follows is needed because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestPlanConflictDetector)
#include "tst_plan_conflict_detector.moc"
