/*
 * Checks two operations of PlanProjection on plans built in memory, without creating a file. One
 * is rebased, which carries a plan over to another path of its file. The other is
 * executableBackgroundPlans, which picks from a list the plans that may run with nobody watching.
 * Each slot ending in _data fills a table, and Qt Test runs the slot of the same name once per
 * row, so column names and types must agree with the QFETCH lines. Both operations are judged by
 * whole-plan equality where possible, so a field changed by accident shows up as well.
 */
#include "engine/plan_projection.h"

#include <QTest>

// The enums travel through Qt Test's data table, which stores its cells by metatype.
Q_DECLARE_METATYPE(RuleActionKind)
Q_DECLARE_METATYPE(OrganizationPlanOrigin)
Q_DECLARE_METATYPE(RuleBackgroundExecutionPolicy)

namespace {

// Builds the smallest plan the tests need. It sets no rule, origin or block reason, so a test adds
// just the part it is about. The note serves as a marker: rebasing has no reason to touch it, and
// the test checks that it survives.
OrganizationPlan planOf(RuleActionKind kind, const QString &source, const QString &destination)
{
    OrganizationPlan plan;
    plan.actionKind = kind;
    plan.sourceURL = QUrl::fromLocalFile(source);
    plan.file.url = plan.sourceURL;
    // Section -1 is the part after the last slash, so "/w/a.pdf" gives "a.pdf".
    plan.file.name = source.section(QLatin1Char('/'), -1);
    // Fixed at /w whatever the source is. A rebase to /v/sub must still leave /w here, which shows
    // that the folder is kept from the plan and not worked out from the new path.
    plan.file.folderURL = QUrl::fromLocalFile(QStringLiteral("/w"));
    plan.destinationURL = QUrl::fromLocalFile(destination);
    plan.note = QStringLiteral("kept");
    return plan;
}

} // namespace

class TestPlanProjection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // In each row, kind decides which half of the old destination survives the rebase: its folder,
    // its file name, or neither.
    void rebasesOntoTheFilesPlace_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("onto");
        QTest::addColumn<QString>("expectedDestination"); // empty: the plan comes back unchanged

        using K = RuleActionKind;
        // "/w/x/.././a.pdf" cleans to "/w/a.pdf", the plan's own source, so there is nothing to
        // rebase.
        QTest::newRow("own source written differently")
            << K::moveToFolder << "/w/a.pdf" << "/w/D/a.pdf" << "/w/x/.././a.pdf" << "";
        // The folder /w/D comes from the old destination and the name from the new path. B.PDF
        // keeps its capitals, although the recorded extension becomes "pdf".
        QTest::newRow("move keeps its folder") << K::moveToFolder << "/w/a.pdf" << "/w/D/a.pdf" << "/w/b/B.PDF"
                                               << "/w/D/B.PDF";
        // The archive takes the base name of the new file: report.txt gives report.zip, still in
        // /w/Z.
        QTest::newRow("compress names the archive")
            << K::compressToArchive << "/w/r.txt" << "/w/Z/r.zip" << "/w/n/report.txt" << "/w/Z/report.zip";
        // The other way round from a move: the planned name stays and the folder follows the file,
        // here from /w to /v/sub.
        QTest::newRow("renamed name stays") << K::renameWithDate << "/w/a.pdf" << "/w/2024-01-02-a.pdf"
                                            << "/v/sub/a.pdf" << "/v/sub/2024-01-02-a.pdf";
        QTest::newRow("trash keeps the trash") << K::moveToTrash << "/w/a.pdf" << "/t/files/a.pdf" << "/w/b/c.pdf"
                                               << "/t/files/c.pdf";
        // The destination is the file itself, so it must follow the source in its cleaned form,
        // "/w/c.pdf" and not "/w/b/../c.pdf".
        QTest::newRow("tag acts in place") << K::assignLocalTag << "/w/a.pdf" << "/w/a.pdf" << "/w/b/../c.pdf"
                                           << "/w/c.pdf";
    }

    void rebasesOntoTheFilesPlace()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(QString, source);
        QFETCH(QString, destination);
        QFETCH(QString, onto);
        QFETCH(QString, expectedDestination);
        const OrganizationPlan plan = planOf(kind, source, destination);
        const OrganizationPlan rebased = PlanProjection::rebased(plan, QUrl::fromLocalFile(onto));
        // An empty expectation means that the plan must come back equal as a whole. The early
        // return is needed, since the checks below would compare its destination with an empty
        // path.
        if (expectedDestination.isEmpty()) {
            QCOMPARE(rebased, plan);
            return;
        }
        QCOMPARE(rebased.destinationURL.toLocalFile(), expectedDestination);
        // cleanPath works on the text alone, so the paths need not exist on disk.
        const QString standardized = QDir::cleanPath(onto);
        QCOMPARE(rebased.sourceURL.toLocalFile(), standardized);
        QCOMPARE(rebased.file.url, rebased.sourceURL);
        QCOMPARE(rebased.file.name, standardized.section(QLatin1Char('/'), -1));
        // planOf leaves the extension unset, so a right value here can only come from the rebase:
        // "B.PDF" must give "pdf".
        QCOMPARE(rebased.file.fileExtension, rebased.file.name.section(QLatin1Char('.'), -1).toLower());
        QCOMPARE(rebased.file.folderURL, plan.file.folderURL);
        QCOMPARE(rebased.note, plan.note);
        // The rebased plan is still the same plan, so whatever refers to it by id still finds it.
        QCOMPARE(rebased.id, plan.id);
    }

    // The first row is a plan that passes, and later rows change what could hold it back. Several
    // refused rows allow risky actions on purpose, to show that this policy does not outweigh the
    // origin, a missing rule or a switched-off background.
    void selectsUnattendedPlans_data()
    {
        QTest::addColumn<QVariant>("blockReason");
        QTest::addColumn<OrganizationPlanOrigin>("origin");
        QTest::addColumn<bool>("hasRule");
        QTest::addColumn<bool>("allowsBackground");
        QTest::addColumn<RuleBackgroundExecutionPolicy>("policy");
        QTest::addColumn<bool>("trashesAfterwards");
        QTest::addColumn<bool>("selected");

        using O = OrganizationPlanOrigin;
        using P = RuleBackgroundExecutionPolicy;
        // An invalid QVariant stands for a plan without a block reason; the test then leaves the
        // field alone.
        const QVariant none;
        QTest::newRow("plain") << none << O::manual << true << true << P::safeActionsOnly << false << true;
        // An empty reason blocks nothing, so the plan is selected just as if it had none.
        QTest::newRow("empty block reason") << QVariant(QString()) << O::manual << true << true << P::safeActionsOnly
                                            << false << true;
        QTest::newRow("blocked") << QVariant(QStringLiteral("no")) << O::manual << true << true << P::safeActionsOnly
                                 << false << false;
        QTest::newRow("foreground only") << none << O::foregroundOnly << true << true << P::allowRiskyActions << false
                                         << false;
        // Without a rule nothing has given permission to run unattended. The allowsBackground cell
        // has no effect here, as the test reads it only when there is a rule.
        QTest::newRow("smart suggestion") << none << O::manual << false << true << P::allowRiskyActions << false
                                          << false;
        QTest::newRow("background off") << none << O::manual << true << false << P::allowRiskyActions << false << false;
        // This row and the next differ in the policy alone. The plan under test is the move; the
        // trash step exists only in the rule's list of steps.
        QTest::newRow("move then trash, safe only")
            << none << O::manual << true << true << P::safeActionsOnly << true << false;
        QTest::newRow("move then trash, risky allowed")
            << none << O::manual << true << true << P::allowRiskyActions << true << true;
    }

    void selectsUnattendedPlans()
    {
        QFETCH(QVariant, blockReason);
        QFETCH(OrganizationPlanOrigin, origin);
        QFETCH(bool, hasRule);
        QFETCH(bool, allowsBackground);
        QFETCH(RuleBackgroundExecutionPolicy, policy);
        QFETCH(bool, trashesAfterwards);
        QFETCH(bool, selected);

        // The move step itself is safe: only the rule's whole pipeline can keep it back.
        OrganizationPlan plan = planOf(RuleActionKind::moveToFolder, QStringLiteral("/w/a.pdf"),
                                       QStringLiteral("/w/D/a.pdf"));
        if (!blockReason.isNull()) plan.executionBlockReason = blockReason.toString();
        plan.origin = origin;
        if (hasRule) {
            OrganizationRule rule;
            rule.allowsBackgroundExecution = allowsBackground;
            rule.backgroundExecutionPolicy = policy;
            if (trashesAfterwards) rule.actionSteps.append({QUuid::createUuid(), RuleActionKind::moveToTrash, {}});
            plan.rule = rule;
        }
        // A plan without a rule, placed last in the input, must be dropped in each row. Its twin
        // runnable differs only by a default rule, which is enough to let a copy run.
        const OrganizationPlan other = planOf(RuleActionKind::copyToFolder, QStringLiteral("/w/b.pdf"),
                                              QStringLiteral("/w/C/b.pdf"));
        OrganizationPlan runnable = other;
        runnable.rule = OrganizationRule();
        const QList<OrganizationPlan> expected =
            selected ? QList<OrganizationPlan>{runnable, plan, runnable} : QList<OrganizationPlan>{runnable, runnable};
        // The plan stands between two equal runnable ones. This shows that order is kept, that
        // equal plans are not merged, and that a refused plan does not take its neighbours with
        // it: three plans come back when it is selected, two when not.
        QCOMPARE(PlanProjection::executableBackgroundPlans({runnable, plan, runnable, other}), expected);
    }

    // Each row pairs a first step with a later one on the same file, and tagRuns says whether the
    // later one may still run unattended.
    void aStepLeftToTheForegroundHoldsItsPipeline_data()
    {
        QTest::addColumn<RuleActionKind>("firstKind");
        QTest::addColumn<bool>("firstInForeground");
        QTest::addColumn<bool>("sameRule");
        QTest::addColumn<RuleActionKind>("laterKind");
        QTest::addColumn<QString>("tagged"); // where the later step was planned
        QTest::addColumn<bool>("tagRuns");

        using K = RuleActionKind;
        // The file would reach /u/Sorted only through the move, so a tag planned there would find
        // nothing.
        QTest::newRow("moved away in the foreground, tag where it would be")
            << K::moveToFolder << true << true << K::assignLocalTag << "/u/Sorted/a.pdf" << false;
        QTest::newRow("moved unattended, tag where it will be")
            << K::moveToFolder << false << true << K::assignLocalTag << "/u/Sorted/a.pdf" << true;
        QTest::newRow("copied in the foreground, tag on the file")
            << K::copyToFolder << true << true << K::assignLocalTag << "/w/a.pdf" << false;
        // Here the file is still in place and could be trashed, but without the copy that was to
        // be made first.
        QTest::newRow("copied in the foreground, the file to the Trash")
            << K::copyToFolder << true << true << K::moveToTrash << "/w/a.pdf" << false;
        QTest::newRow("copied in the foreground, the file deleted")
            << K::copyToFolder << true << true << K::deletePermanently << "/w/a.pdf" << false;
        QTest::newRow("copied unattended, the file to the Trash")
            << K::copyToFolder << false << true << K::moveToTrash << "/w/a.pdf" << true;
        // The file has not moved and the tag belongs to another pipeline, so the waiting move does
        // not concern it.
        QTest::newRow("another rule's tag on the file")
            << K::moveToFolder << true << false << K::assignLocalTag << "/w/a.pdf" << true;
    }

    // A step background automation leaves to the foreground does not happen unattended: the later steps
    // of its pipeline, which rest on it, do not either.
    void aStepLeftToTheForegroundHoldsItsPipeline()
    {
        QFETCH(RuleActionKind, firstKind);
        QFETCH(bool, firstInForeground);
        QFETCH(bool, sameRule);
        QFETCH(RuleActionKind, laterKind);
        QFETCH(QString, tagged);
        QFETCH(bool, tagRuns);
        OrganizationRule rule;
        rule.allowsBackgroundExecution = true;
        // Risky actions are allowed so that trash and delete are not refused for their own kind.
        // Whatever is held back is then held back because of the first step.
        rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::allowRiskyActions;
        OrganizationPlan first = planOf(firstKind, QStringLiteral("/w/a.pdf"), QStringLiteral("/u/Sorted/a.pdf"));
        first.rule = rule;
        if (firstInForeground) first.origin = OrganizationPlanOrigin::foregroundOnly;
        OrganizationPlan tag = planOf(laterKind, tagged, tagged);
        // The shared file id marks both plans as being about one file, even where the later step
        // is planned at the path the file will have after the move.
        tag.file.id = first.file.id;
        tag.rule = sameRule ? rule : OrganizationRule();
        // Set for the other rule too, so that a missing permission cannot be what decides the row.
        tag.rule->allowsBackgroundExecution = true;

        QList<OrganizationPlan> expected;
        if (!firstInForeground) expected.append(first);
        if (tagRuns) expected.append(tag);
        QCOMPARE(PlanProjection::executableBackgroundPlans({first, tag}), expected);
    }
};

QTEST_GUILESS_MAIN(TestPlanProjection)
#include "tst_plan_projection.moc"
