#include "store/support_manual_time.h"
#include "ui/dryrun/dry_run_panel_state.h"
#include "ui/dryrun/dry_run_plan_list_model.h"
#include "ui/support_rule_page_fixtures.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using Strategy = PlanConflictDetector::Strategy;
using Conflict = PlanConflictDetector::Conflict;

namespace {

OrganizationPlan plan(const QString &name, bool blocked = false, qint64 bytes = 1000)
{
    OrganizationPlan made;
    made.file.name = name;
    made.file.byteSize = bytes;
    made.sourceURL = QUrl::fromLocalFile(u"/home/u/Downloads/"_s + name);
    made.destinationURL = QUrl::fromLocalFile(u"/home/u/Documents/"_s + name);
    if (blocked) made.executionBlockReason = u"已跳过 · 位于项目内"_s;
    return made;
}

Conflict conflictOf(const OrganizationPlan &plan)
{
    Conflict made;
    made.planID = plan.id;
    made.fileName = plan.file.name;
    made.originalDestination = plan.destinationURL;
    made.resolvedDestination = QUrl::fromLocalFile(plan.destinationURL.toLocalFile() + u"-1"_s);
    return made;
}

RuleDryRunPresentation shown(const QList<OrganizationPlan> &plans, QUuid id = QUuid::createUuid())
{
    RuleDryRunPresentation made;
    made.id = id;
    made.ruleID = QUuid::createUuid();
    made.ruleName = u"Invoices"_s;
    made.plans = plans;
    return made;
}

QStringList names(const QList<OrganizationPlan> &plans)
{
    QStringList result;
    for (const OrganizationPlan &each : plans)
        result.append(each.file.name);
    return result;
}

// The panel state with its destination checks answered by the test and its waits on a manual clock.
struct Panel {
    ManualTime time{QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC)};
    struct Call {
        QStringList plans;
        Strategy strategy;
        std::shared_ptr<QPromise<QList<Conflict>>> answer;
    };
    QList<Call> calls;
    DryRunPanelState state{[this](const QList<OrganizationPlan> &plans, Strategy strategy) {
                               auto answer = std::make_shared<QPromise<QList<Conflict>>>();
                               answer->start();
                               calls.append({names(plans), strategy, answer});
                               return answer->future();
                           },
                           time.timers()};

    void answer(qsizetype call, const QList<Conflict> &conflicts)
    {
        calls[call].answer->addResult(conflicts);
        calls[call].answer->finish();
        letContinuationsRun();
    }
    std::array<qsizetype, 4> counts() const { return state.filterCounts(); }
    QStringList filtered(DryRunPlanFilter filter)
    {
        state.setPlanFilter(filter);
        return names(state.filteredPlans());
    }
};

// One rule's pipeline on the file `name` in a folder made minutes ago: the rename and the move held by the
// new-folder guard, the tag planned where the move puts the file, held with them when `baked`, as staging
// leaves it. Labelled "<name> rename", "<name> move" and "<name> tag".
QList<OrganizationPlan> heldPipeline(const QString &name, bool baked)
{
    const QString folder = u"/home/u/Pictures/"_s;
    const FileRecord file;
    OrganizationRule rule;
    const auto step = [&](const QString &label, RuleActionKind kind, const QString &from, const QString &to) {
        OrganizationPlan made = plan(name + u' ' + label);
        made.file.id = file.id;
        made.rule = rule;
        made.actionKind = kind;
        made.sourceURL = QUrl::fromLocalFile(folder + from);
        made.destinationURL = QUrl::fromLocalFile(folder + to);
        return made;
    };
    const QString renamed = u"2026-03-01-"_s + name + u".png"_s;
    QList<OrganizationPlan> steps{
        step(u"rename"_s, RuleActionKind::renameWithTemplate, name + u".png"_s, renamed),
        step(u"move"_s, RuleActionKind::moveToFolder, renamed, u"Images/Screenshots/"_s + renamed),
        step(u"tag"_s, RuleActionKind::assignFinderTag, u"Images/Screenshots/"_s + renamed,
             u"Images/Screenshots/"_s + renamed)};
    steps[0].block(u"Skipped · new folder, not yet confirmed"_s, OrganizationPlanBlockKind::newFolder);
    steps[1].block(u"Skipped · new folder, not yet confirmed"_s, OrganizationPlanBlockKind::newFolder);
    if (baked) steps[2].block(u"Skipped · an earlier step does not run"_s, OrganizationPlanBlockKind::earlierStep);
    return steps;
}

// Six plans: a and b blocked, c and d collide at their destinations, e and f plain.
QList<OrganizationPlan> sixPlans()
{
    return {plan(u"a"_s, true), plan(u"b"_s, true), plan(u"c"_s), plan(u"d"_s), plan(u"e"_s), plan(u"f"_s)};
}

} // namespace

class TestDryRunPanelState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Counts and lists per filter, before and after a blocked plan is released, with two collisions known.
    void filtersBeforeAndAfterRelease()
    {
        Panel panel;
        const QList<OrganizationPlan> plans = sixPlans();
        panel.state.setPresentation(shown(plans));
        panel.time.advance(150);
        QCOMPARE(panel.calls.size(), 1);
        QCOMPARE(panel.calls[0].plans, (QStringList{u"c"_s, u"d"_s, u"e"_s, u"f"_s}));
        panel.answer(0, {conflictOf(plans[2]), conflictOf(plans[3])});

        QCOMPARE(panel.counts(), (std::array<qsizetype, 4>{6, 2, 2, 2}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::all), (QStringList{"a", "b", "c", "d", "e", "f"}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::executable), (QStringList{"e", "f"}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::skipped), (QStringList{"a", "b"}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::conflict), (QStringList{"c", "d"}));
        QCOMPARE(panel.state.totalBytes(), 6000);

        panel.state.setProtectedSkipped(plans[1].id, false);
        QCOMPARE(panel.counts(), (std::array<qsizetype, 4>{6, 3, 1, 2}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::executable), (QStringList{"b", "e", "f"}));
        QCOMPARE(panel.filtered(DryRunPlanFilter::skipped), QStringList{"a"});
        QCOMPARE(names(panel.state.executablePlansForConfirmation()), (QStringList{"b", "c", "d", "e", "f"}));

        // The released copy runs unblocked and may touch protected files; the shown plan is unchanged.
        const QList<OrganizationPlan> run = panel.state.executionPlans();
        QCOMPARE(names(run), (QStringList{"a", "b", "c", "d", "e", "f"}));
        QVERIFY(!run[1].executionBlockReason);
        QVERIFY(run[1].allowsProtectedExecution);
        QCOMPARE(run[0].executionBlockReason, plans[0].executionBlockReason);
        QVERIFY(!run[0].allowsProtectedExecution);
        QCOMPARE(panel.state.plans()[1], plans[1]);
        panel.state.setPlanFilter(DryRunPlanFilter::all);
        QCOMPARE(panel.state.filteredPlans()[1], plans[1]);
        QCOMPARE(panel.state.conflictCheckToken(),
                 PlanConflictDetector::conflictCheckToken(Strategy::autoRename, {plans[1].id, plans[2].id, plans[3].id,
                                                                                 plans[4].id, plans[5].id}));
    }

    // A conflict map left from an older check never drives "executable" below zero.
    void executableNeverNegativeWithStaleConflicts()
    {
        Panel panel;
        const QList<OrganizationPlan> plans = sixPlans();
        panel.state.setPresentation(shown(plans));
        panel.time.advance(150);
        panel.answer(0, {conflictOf(plans[2]), conflictOf(plans[3]), conflictOf(plans[4]), conflictOf(plans[5])});
        const RuleDryRunPresentation smaller = shown({plan(u"g"_s), plan(u"h"_s, true)}, panel.state.presentation().id);
        panel.state.setPresentation(smaller);
        QCOMPARE(panel.counts(), (std::array<qsizetype, 4>{2, 0, 1, 4}));
    }

    // Kept ids keep their choice, new blocked ids start skipped, vanished ids leave the set.
    void skipSetSynchronisation_data()
    {
        QTest::addColumn<QStringList>("before");  // names; a leading "!" marks a blocked plan
        QTest::addColumn<QStringList>("released"); // released before the list changes
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("skipped"); // kept skipped afterwards
        QTest::newRow("kept release stays") << QStringList{"!a", "!b"} << QStringList{"a"} << QStringList{"!a", "!b", "c"}
                                            << QStringList{"b"};
        QTest::newRow("new blocked starts skipped") << QStringList{"!a"} << QStringList{"a"} << QStringList{"!a", "!n"}
                                                    << QStringList{"n"};
        QTest::newRow("vanished leaves") << QStringList{"!a", "!b"} << QStringList{} << QStringList{"!b"}
                                         << QStringList{"b"};
        QTest::newRow("no longer blocked leaves") << QStringList{"!a"} << QStringList{} << QStringList{"a"}
                                                  << QStringList{};
        QTest::newRow("reordered keeps choices") << QStringList{"!a", "!b"} << QStringList{"b"} << QStringList{"!b", "!a"}
                                                 << QStringList{"a"};
        QTest::newRow("plans gone again") << QStringList{"!a"} << QStringList{} << QStringList{} << QStringList{};
    }
    void skipSetSynchronisation()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, released);
        QFETCH(QStringList, after);
        QFETCH(QStringList, skipped);
        QHash<QString, OrganizationPlan> byName;
        const auto list = [&](const QStringList &spec) {
            QList<OrganizationPlan> plans;
            for (const QString &entry : spec) {
                const QString name = entry.startsWith(u'!') ? entry.mid(1) : entry;
                OrganizationPlan made = byName.value(name, plan(name));
                made.executionBlockReason = entry.startsWith(u'!') ? std::optional(u"位于项目内"_s) : std::nullopt;
                byName.insert(name, made);
                plans.append(made);
            }
            return plans;
        };
        Panel panel;
        const RuleDryRunPresentation first = shown(list(before));
        panel.state.setPresentation(first);
        for (const QString &name : released)
            panel.state.setProtectedSkipped(byName[name].id, false);
        panel.state.setPlanFilter(DryRunPlanFilter::skipped);
        RuleDryRunPresentation next = first;
        next.plans = list(after);
        panel.state.setPresentation(next);
        QStringList kept;
        for (auto each = byName.cbegin(); each != byName.cend(); ++each)
            if (panel.state.skippedProtectedPlanIDs().contains(each->id)) kept.append(each.key());
        kept.sort();
        QCOMPARE(kept, skipped);
        QCOMPARE(panel.state.planFilter(), DryRunPlanFilter::skipped);

        // Another opening starts over: every protected plan skipped, the filter back to all.
        RuleDryRunPresentation reopened = next;
        reopened.id = QUuid::createUuid();
        panel.state.setPresentation(reopened);
        QCOMPARE(panel.state.planFilter(), DryRunPlanFilter::all);
        QCOMPARE(panel.state.skippedProtectedPlanIDs().size(), std::ranges::count_if(after, [](const QString &entry) {
                     return entry.startsWith(u'!');
                 }));
    }

    // Checks wait 150 ms after the last change of the token; an unchanged token starts nothing; an empty
    // executable set clears the map without a call; a superseded answer is dropped.
    void conflictCheckTiming()
    {
        Panel panel;
        const QList<OrganizationPlan> plans = sixPlans();
        panel.state.setPresentation(shown({}));
        panel.time.advance(150);
        QVERIFY(panel.calls.isEmpty()); // nothing would run: the map is emptied without asking

        const RuleDryRunPresentation opened = shown(plans);
        panel.state.setPresentation(opened);
        for (int change = 0; change < 5; ++change) {
            panel.state.setProtectedSkipped(plans[0].id, change % 2 == 0);
            panel.time.advance(100);
        }
        QVERIFY(panel.calls.isEmpty());
        panel.time.advance(50);
        QCOMPARE(panel.calls.size(), 1);
        QVERIFY(panel.state.isCheckingConflicts());

        // The filter, and a refresh that keeps the same plans, leave the token as it is.
        panel.state.setPlanFilter(DryRunPlanFilter::conflict);
        RuleDryRunPresentation refreshing = opened;
        refreshing.plans = panel.state.plans();
        refreshing.isRefreshing = true;
        panel.state.setPresentation(refreshing);
        panel.time.advance(1000);
        QCOMPARE(panel.calls.size(), 1);

        // The strategy changes the token: the check under way answers for nothing, and the next one
        // starts only once it has answered.
        panel.state.setConflictStrategy(Strategy::skip);
        panel.time.advance(150);
        QCOMPARE(panel.calls.size(), 1);
        panel.answer(0, {conflictOf(plans[2])});
        QVERIFY(panel.state.conflictByPlanID().isEmpty());
        QVERIFY(panel.state.isCheckingConflicts());
        QCOMPARE(panel.calls.size(), 2);
        QCOMPARE(panel.calls[1].strategy, Strategy::skip);
        panel.answer(1, {conflictOf(plans[3])});
        QCOMPARE(panel.state.conflictByPlanID().keys(), QList<QUuid>{plans[3].id});
        QVERIFY(!panel.state.isCheckingConflicts());
        QCOMPARE(panel.filtered(DryRunPlanFilter::conflict), QStringList{"d"});

        // Every plan skipped: the map empties 150 ms later without a call.
        RuleDryRunPresentation allBlocked = opened;
        allBlocked.plans = QList<OrganizationPlan>{plans[0], plans[1]};
        panel.state.setPresentation(allBlocked);
        QCOMPARE(panel.state.conflictCheckToken(), u"empty"_s);
        panel.time.advance(150);
        QCOMPARE(panel.calls.size(), 2);
        QVERIFY(panel.state.conflictByPlanID().isEmpty());
    }

    // A collision's row carries the note in the chosen strategy's words; other rows are shown as they are.
    void conflictNote()
    {
        Panel panel;
        const QList<OrganizationPlan> plans = sixPlans();
        panel.state.setPresentation(shown(plans));
        panel.time.advance(150);
        const Conflict conflict = conflictOf(plans[2]);
        panel.answer(0, {conflict});
        QCOMPARE(panel.state.planWithConflictNote(plans[4], ZavikLanguage::english), plans[4]);
        const OrganizationPlan noted = panel.state.planWithConflictNote(plans[2], ZavikLanguage::english);
        QCOMPARE(noted.preparationReviewNotes.size(), 1);
        QCOMPARE(noted.preparationReviewNotes[0].title, u"目标冲突"_s);
        QCOMPARE(noted.preparationReviewNotes[0].detail, conflict.localizedDetail(Strategy::autoRename, ZavikLanguage::english));
        QCOMPARE(noted.preparationReviewNotes[0].severity, OrganizationPlanReviewSeverity::warning);
        panel.state.setConflictStrategy(Strategy::skip);
        QCOMPARE(panel.state.planWithConflictNote(plans[2], ZavikLanguage::english).preparationReviewNotes[0].detail,
                 conflict.localizedDetail(Strategy::skip, ZavikLanguage::english));
    }

    // Copy, then Trash (or delete), with the copy's name taken by another file: under Skip the copy is
    // skipped when the run comes, and the removal, which rests on it, is held with it, counted among the
    // skipped plans and left out of the run's check; under Auto-rename the copy goes elsewhere and both run.
    void aCopySkippedForItsTakenNameHoldsTheRemovalAfterIt_data()
    {
        QTest::addColumn<Strategy>("strategy");
        QTest::addColumn<RuleActionKind>("removal");
        QTest::addColumn<bool>("held");
        QTest::newRow("Skip, Trash") << Strategy::skip << RuleActionKind::moveToTrash << true;
        QTest::newRow("Skip, delete") << Strategy::skip << RuleActionKind::deletePermanently << true;
        QTest::newRow("Auto-rename, Trash") << Strategy::autoRename << RuleActionKind::moveToTrash << false;
    }

    void aCopySkippedForItsTakenNameHoldsTheRemovalAfterIt()
    {
        QFETCH(Strategy, strategy);
        QFETCH(RuleActionKind, removal);
        QFETCH(bool, held);
        const OrganizationRule rule;
        OrganizationPlan copy = plan(u"IMG_0001.jpg copy"_s);
        copy.actionKind = RuleActionKind::copyToFolder;
        copy.rule = rule;
        OrganizationPlan removing = copy;
        removing.id = QUuid::createUuid();
        removing.file.name = u"IMG_0001.jpg removal"_s;
        removing.actionKind = removal;
        removing.destinationURL = removing.sourceURL;
        Panel panel;
        panel.state.setConflictStrategy(strategy);
        panel.state.setPresentation(shown({copy, removing}));
        panel.time.advance(150);
        panel.answer(0, {conflictOf(copy)});
        panel.time.advance(150);
        QCOMPARE(panel.state.isHeldWithEarlierStep(removing.id), held);
        QCOMPARE(names(panel.state.executablePlansForConfirmation()).contains(removing.file.name), !held);
        QCOMPARE(panel.filtered(DryRunPlanFilter::skipped).contains(removing.file.name), held);
        // The count above the list says how many steps the run makes: none of the two under Skip.
        QCOMPARE(panel.state.executableCount(), held ? 0 : 2);
    }

    // Byte sizes add up without wrapping round.
    void aPipelineFollowsItsHeldSteps_data()
    {
        QTest::addColumn<bool>("baked");
        QTest::addColumn<int>("released"); // of a's first steps, in order
        QTest::addColumn<QStringList>("executable");
        for (const bool baked : {true, false}) {
            const char *how = baked ? "as staged" : "planned plainly";
            QTest::addRow("nothing released, %s", how) << baked << 0 << QStringList();
            QTest::addRow("the rename released, %s", how) << baked << 1 << QStringList{u"a rename"_s};
            QTest::addRow("rename and move released, %s", how)
                << baked << 2 << QStringList{u"a rename"_s, u"a move"_s, u"a tag"_s};
        }
    }

    // The tag of a pipeline whose rename and move are held does not run: it is counted among the skipped
    // plans, left out of the destination check and handed over held, until the user releases both earlier
    // steps; then it follows them without a box of its own. Another file's pipeline stays held.
    void aPipelineFollowsItsHeldSteps()
    {
        QFETCH(bool, baked);
        QFETCH(int, released);
        QFETCH(QStringList, executable);
        Panel panel;
        const QList<OrganizationPlan> plans = heldPipeline(u"a"_s, baked) + heldPipeline(u"b"_s, baked);
        panel.state.setPresentation(shown(plans));
        for (int step = 0; step < released; ++step)
            panel.state.setProtectedSkipped(plans[step].id, false);

        QCOMPARE(names(panel.state.executablePlansForConfirmation()), executable);
        QCOMPARE(panel.counts(), (std::array<qsizetype, 4>{6, executable.size(), 6 - executable.size(), 0}));
        QCOMPARE(panel.state.heldCount(), 6 - executable.size());
        QVERIFY(!panel.state.isBlocked(plans[2].id)); // no box: it follows its earlier steps
        QCOMPARE(panel.state.isHeldWithEarlierStep(plans[2].id), released < 2);
        QCOMPARE(panel.filtered(DryRunPlanFilter::skipped).contains(u"a tag"_s), released < 2);
        const QList<OrganizationPlan> handedOver = panel.state.executionPlans();
        QCOMPARE(handedOver[2].isBlocked(), baked && released < 2);
        QVERIFY(handedOver[5].isBlocked() || !baked);
        panel.time.advance(150);
        if (executable.isEmpty()) {
            QVERIFY(panel.calls.isEmpty());
        } else {
            QCOMPARE(panel.calls.size(), 1);
            QCOMPARE(panel.calls[0].plans, executable);
        }
    }

    // Plans kept skipped in a new folder are let through a folder at a time: every one the folder keeps, with
    // the later steps that follow them, while another folder's and a project file's stay skipped. Each row
    // of the folder counts the files it keeps, a pipeline's steps one file; a file leaves the count once
    // none of its steps is kept.
    void aFolderIsReleasedAtOnce()
    {
        Panel panel;
        QList<OrganizationPlan> plans = heldPipeline(u"a"_s, true) + heldPipeline(u"b"_s, true);
        OrganizationPlan elsewhere = plan(u"c.png"_s);
        elsewhere.block(u"Skipped · new folder, not yet confirmed"_s, OrganizationPlanBlockKind::newFolder);
        plans << elsewhere << plan(u"package.json"_s, true);
        plans[3].sourceURL = QUrl::fromLocalFile(u"/home/u/Downloads/../Pictures/b.png"_s); // the same folder
        panel.state.setPresentation(shown(plans));
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[0].id), 2);
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[2].id), 0); // a step held with them has no box
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[6].id), 1);
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[7].id), 0); // held by another reason
        QSignalSpy rows(&panel.state, &DryRunPanelState::skipChoiceChanged);
        panel.state.setProtectedSkipped(plans[4].id, false); // b's move; its rename is still kept
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[0].id), 2);
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[4].id), 0);
        QCOMPARE(rows.size(), 1); // the released plan: no count changed
        panel.state.setProtectedSkipped(plans[4].id, true);
        panel.state.setProtectedSkipped(plans[0].id, false);
        panel.state.setProtectedSkipped(plans[1].id, false); // the whole of a
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[3].id), 1);
        panel.state.setProtectedSkipped(plans[0].id, true);
        panel.state.setProtectedSkipped(plans[1].id, true);

        rows.clear();
        panel.state.releaseFolderOf(plans[3].id);
        for (const qsizetype n : {0, 1, 3, 4})
            QVERIFY(!panel.state.isKeptSkipped(plans[n].id));
        QVERIFY(panel.state.isKeptSkipped(plans[6].id));
        QVERIFY(panel.state.isKeptSkipped(plans[7].id));
        QCOMPARE(panel.state.keptSkippedInFolderOf(plans[0].id), 0);
        QCOMPARE(names(panel.state.executablePlansForConfirmation()),
                 (QStringList{u"a rename"_s, u"a move"_s, u"a tag"_s, u"b rename"_s, u"b move"_s, u"b tag"_s}));
        QCOMPARE(rows.size(), 6); // the four that counted their folder, and the two tags that follow them
    }

    void totalBytesSaturate()
    {
        Panel panel;
        panel.state.setPresentation(shown({plan(u"a"_s, false, std::numeric_limits<qint64>::max() - 10),
                                           plan(u"b"_s, true, 1000)}));
        QCOMPARE(panel.state.totalBytes(), std::numeric_limits<qint64>::max());
    }

    // The rows follow the filter and the toggles row by row, never by a reset; the skip choice a row shows
    // is the state's.
    void rowsFollowWithoutReset()
    {
        Panel panel;
        const QList<OrganizationPlan> plans = sixPlans();
        panel.state.setPresentation(shown(plans));
        DryRunPlanListModel model(&panel.state);
        QAbstractItemModel *rows = model.shownRows();
        QSignalSpy resets(rows, &QAbstractItemModel::modelReset);
        QSignalSpy changes(rows, &QAbstractItemModel::dataChanged);
        QCOMPARE(rows->rowCount(), 6);
        const int skippedRole = rows->roleNames().key("isSkipped");
        QVERIFY(rows->data(rows->index(0, 0), skippedRole).toBool());

        model.toggleSkipped(zavik::uuidText(plans[0].id));
        QVERIFY(!panel.state.isKeptSkipped(plans[0].id));
        QVERIFY(!rows->data(rows->index(0, 0), skippedRole).toBool());
        QCOMPARE(changes.size(), 1);

        panel.state.setPlanFilter(DryRunPlanFilter::skipped);
        QCOMPARE(rows->rowCount(), 1);
        // A switch lets the view handle one removal and one insertion, however scattered the rows are.
        QSignalSpy removals(rows, &QAbstractItemModel::rowsRemoved);
        QSignalSpy insertions(rows, &QAbstractItemModel::rowsInserted);
        panel.state.setPlanFilter(DryRunPlanFilter::executable);
        QCOMPARE(rows->rowCount(), 5);
        QCOMPARE(removals.size(), 1);
        QCOMPARE(insertions.size(), 1);
        QCOMPARE(rows->data(rows->index(0, 0), rows->roleNames().key("planID")).toString(),
                 zavik::uuidText(plans[0].id));
        model.toggleSkipped(zavik::uuidText(plans[0].id)); // skipped again: it leaves this filter
        QCOMPARE(rows->rowCount(), 4);
        QCOMPARE(resets.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestDryRunPanelState)
#include "tst_dry_run_panel_state.moc"
