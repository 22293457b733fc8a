/*
 * Checks the values that a dry-run plan row shows, without opening a window: hold line, note,
 * size, names, action summary, match explanation, and the model that keeps the user's choices. A
 * helper builds a plan, a test function adjusts it and hands it to the presentation code or the
 * list model, and the result is compared with exact wording in a fixed language. A function whose
 * name ends in _data fills a table, and Qt Test runs its partner once for each row. The test class
 * holds no fields, so its functions are independent of each other. Within the host model test,
 * however, each step builds on the choices left by the one before.
 */
#include "engine/rule_engine.h"
#include "store/support_store_fixture.h"
#include "ui/dryrun/match_explanation_values.h"
#include "ui/dryrun/plan_row_presentation.h"
#include "ui/dryrun/rule_preview_plan_list_model.h"
#include "ui/history/review_plan_row_values.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// The origin set here is what brings up the manual-only note in the tables below; rows that expect
// another note change the origin or add a review note. A block reason given here is stored
// directly, without a block kind, while block() also records the kind. The id stays as default
// construction leaves it, and the host model test relies on two plans getting different ones.
OrganizationPlan plan(RuleActionKind kind, std::optional<QString> blockReason = std::nullopt)
{
    OrganizationPlan made;
    made.file.name = u"report.pdf"_s;
    made.file.byteSize = 1'500'000;
    made.sourceURL = QUrl::fromLocalFile(u"/home/u/Downloads/report.pdf"_s);
    made.destinationURL = QUrl::fromLocalFile(u"/home/u/Documents/Reports/report.pdf"_s);
    made.actionKind = kind;
    made.origin = OrganizationPlanOrigin::foregroundOnly;
    made.executionBlockReason = std::move(blockReason);
    return made;
}

// A ready-made note of the sort that lands in preparationReviewNotes. Its second text is the
// detail that the note line is expected to show.
OrganizationPlanReviewNote conflictNote()
{
    return {u"目标冲突"_s, u"目标位置已有同名文件。"_s, u"arrow.triangle.branch"_s,
            OrganizationPlanReviewSeverity::warning};
}

// The matched flag is supplied by the caller and no engine evaluates the condition, so a test can
// pair negation with either outcome.
RuleConditionMatchResult result(int index, RuleConditionKind kind, const QString &value, bool negated, bool matched)
{
    return {index, RuleCondition{QUuid::createUuid(), kind, value, negated}, matched};
}

// Searches by id because the tests reorder the plans between checks. It takes the position in
// plans() as the row number in rows(), so both must keep the same order. An id that is not there
// gives the number of plans, one past the last row.
int row(RulePreviewPlanListModel &model, const QUuid &id)
{
    const auto &plans = model.plans();
    return int(std::ranges::find(plans, id, &OrganizationPlan::id) - plans.begin());
}

QVariant role(RulePreviewPlanListModel &model, const QUuid &id, const QByteArray &name)
{
    // roleNames() maps numbers to names, so key() searches it backwards for the number, and gives
    // -1 when no role has that name.
    const int roleNumber = model.rows()->roleNames().key(name, -1);
    return model.rows()->data(model.rows()->index(row(model, id)), roleNumber);
}

} // namespace

// Qt Test finds the private slots by name through the meta-object, so renaming a function means
// renaming its _data partner with it.
class TestPlanRowPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A held plan says why on its hold line: its reason while held, what the release means once the user
    // let it through, and for a step held with an earlier one of its pipeline the reason it follows. The
    // note line shows the first other note of the plan as it will run: a protected plan the user let through
    // shows what the run will do.
    void noteLine_data()
    {
        QTest::addColumn<OrganizationPlan>("plan");
        // Three cases: true means the skip box is ticked, false means the user released the plan,
        // and an empty optional means that no skip choice is bound to the row.
        QTest::addColumn<std::optional<bool>>("skipSelected");
        QTest::addColumn<bool>("heldWithEarlierStep");
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("holdText");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("colorRole");
        QTest::addColumn<bool>("released");

        // Expected wherever a row keeps the foregroundOnly origin and has no preparation note to
        // go before it.
        const QString manualOnly = u"目标位于监控文件夹外，后台不会自动执行。"_s;
        const auto blocked = plan(RuleActionKind::moveToFolder, u"位于项目内"_s);
        QTest::newRow("blocked and skipped: the reason on the hold line")
            << blocked << std::optional(true) << false << u"held"_s << u"位于项目内"_s << manualOnly
            << u"zavikWarning"_s << false;
        // Same plan as the row above with the box unticked: the hold line changes from the reason
        // to the confirmation, and the note stays as it was.
        QTest::newRow("blocked and released: the manual-only note next")
            << blocked << std::optional(false) << false << u"released"_s << u"已确认 · 将执行"_s << manualOnly
            << u"zavikWarning"_s << true;
        // block() records the kind as well as the reason. The kind decides the wording after
        // release: a new folder reads 新目录 · 已确认, where a plain reason reads 已确认 · 将执行.
        auto newFolder = plan(RuleActionKind::moveToFolder);
        newFolder.block(u"已跳过 · 新目录，尚未确认"_s, OrganizationPlanBlockKind::newFolder);
        QTest::newRow("a new folder's hold released")
            << newFolder << std::optional(false) << false << u"released"_s << u"新目录 · 已确认"_s << manualOnly
            << u"zavikWarning"_s << true;
        // A copy that differs from blocked in its origin alone. With manual origin the manual-only
        // note no longer applies, so the note about the move itself takes its place.
        auto manualMove = blocked;
        manualMove.origin = OrganizationPlanOrigin::manual;
        QTest::newRow("blocked manual move released: the move note")
            << manualMove << std::optional(false) << false << u"released"_s << u"已确认 · 将执行"_s
            << u"文件会离开当前位置，执行后可通过撤销快照恢复。"_s << u"zavikWarning"_s << true;
        // Without a skip choice the plan's own block reason decides, so the result equals that of
        // the ticked box.
        QTest::newRow("no binding: shown as handed over")
            << blocked << std::optional<bool>() << false << u"held"_s << u"位于项目内"_s << manualOnly
            << u"zavikWarning"_s << false;
        // The optional is set but holds an empty text, which is not the same as no reason. There
        // is no hold line and nothing counts as released, yet the reason stays on the displayed
        // plan: has_value() is true and released is false, so the last check of noteLine() expects
        // it to remain.
        QTest::newRow("an empty block reason blocks nothing")
            << plan(RuleActionKind::copyToFolder, QString()) << std::optional(false) << false << QString() << QString()
            << manualOnly << u"zavikWarning"_s << false;
        // This plan qualifies for the manual-only note too, so the row fixes the order: notes from
        // preparation go before those derived from the origin.
        auto conflict = plan(RuleActionKind::moveToFolder, u"位于项目内"_s);
        conflict.preparationReviewNotes = {conflictNote()};
        QTest::newRow("a conflict note comes first")
            << conflict << std::optional(true) << false << u"held"_s << u"位于项目内"_s << u"目标位置已有同名文件。"_s
            << u"zavikWarning"_s << false;
        // Nothing blocks this plan, so hold and holdText are empty, and the note's severity alone
        // picks the subtle colour.
        auto copy = plan(RuleActionKind::compressToArchive);
        copy.origin = OrganizationPlanOrigin::manual;
        QTest::newRow("an info note is subtle")
            << copy << std::optional<bool>() << false << QString() << QString()
            << u"动作会生成副本或压缩包，不会移动源文件。"_s << u"zavikSubtleText"_s << false;
        auto trash = plan(RuleActionKind::moveToTrash);
        trash.origin = OrganizationPlanOrigin::manual;
        QTest::newRow("trash is a danger")
            << trash << std::optional<bool>() << false << QString() << QString()
            << u"这是破坏性动作，执行前请确认文件确实不再需要。"_s << u"zavikDanger"_s << false;
        // The earlierStep kind marks a plan that waits for another step and has no choice of its
        // own. This row and the next use the same plan and differ only in heldWithEarlierStep.
        auto following = plan(RuleActionKind::assignFinderTag);
        following.block(u"前一步"_s, OrganizationPlanBlockKind::earlierStep);
        QTest::newRow("held with an earlier step: its reason, no box")
            << following << std::optional<bool>() << true << u"heldWithEarlierStep"_s << u"前一步"_s << manualOnly
            << u"zavikWarning"_s << false;
        // The plan still carries its reason here, but a hold of the earlierStep kind is shown only
        // when the caller says that the earlier step is held.
        QTest::newRow("held with an earlier step that runs now: nothing held")
            << following << std::optional<bool>() << false << QString() << QString() << manualOnly
            << u"zavikWarning"_s << false;
        // The hold state follows the earlier step, while the text and the released flag follow the
        // user's choice. displayPlan() is not told about the earlier step, so it still allows the
        // protected execution.
        QTest::newRow("released while an earlier step is held: the box keeps its choice")
            << newFolder << std::optional(false) << true << u"heldWithEarlierStep"_s << u"新目录 · 已确认"_s
            << manualOnly << u"zavikWarning"_s << true;
        // The plan has no block reason to quote, so the hold line falls back to a general text
        // saying that the earlier step will not run.
        QTest::newRow("held with an earlier step by the host alone")
            << plan(RuleActionKind::assignFinderTag) << std::optional<bool>() << true << u"heldWithEarlierStep"_s
            << u"已跳过 · 前一步不会执行"_s << manualOnly << u"zavikWarning"_s << false;
    }
    void noteLine()
    {
        // This local variable hides the plan() helper for the rest of the function. Each name
        // fetched must match a column of the table, type included.
        QFETCH(OrganizationPlan, plan);
        QFETCH(std::optional<bool>, skipSelected);
        QFETCH(bool, heldWithEarlierStep);
        QFETCH(QString, hold);
        QFETCH(QString, holdText);
        QFETCH(QString, detail);
        QFETCH(QString, colorRole);
        QFETCH(bool, released);

        const PlanRowPresentation row =
            PlanRowPresentation::make(plan, skipSelected, ZavikLanguage::simplifiedChinese, heldWithEarlierStep);
        QCOMPARE(holdStateName(row.hold), hold);
        QCOMPARE(row.holdText, holdText);
        // QVERIFY leaves the function on failure, so the optional is not read below when there is
        // no note. Each row of the table expects one.
        QVERIFY(row.note);
        QCOMPARE(row.note->detail, detail);
        QCOMPARE(noteColorRole(row.note->severity), colorRole);
        const OrganizationPlan shown = PlanRowPresentation::displayPlan(plan, skipSelected);
        QCOMPARE(shown.allowsProtectedExecution, released);
        // Releasing removes the reason, anything else leaves it. A blocked plan that is released
        // gives true && !true, so no reason may remain; while skipped it gives true && !false, so
        // the reason must still be there.
        QCOMPARE(shown.executionBlockReason.has_value(), plan.executionBlockReason.has_value() && !released);
    }

    void aTagActionOfManualOriginHasNoNoteLine()
    {
        // Manual origin rules out the manual-only note and adding a tag brings no note of its own,
        // which leaves the optional empty.
        auto tag = plan(RuleActionKind::assignFinderTag);
        tag.origin = OrganizationPlanOrigin::manual;
        const PlanRowPresentation row = PlanRowPresentation::make(tag, std::nullopt, ZavikLanguage::english);
        QVERIFY(!row.note);
        QCOMPARE(row.actionText, u"Add File Tag"_s);
        QCOMPARE(row.actionSymbol, u"tag.fill"_s);
        // The source is shown as its folder without the file name, the destination as the full
        // path.
        QCOMPARE(row.sourceFolder, u"/home/u/Downloads"_s);
        QCOMPARE(row.destinationPath, u"/home/u/Documents/Reports/report.pdf"_s);
        // 1,500,000 / 1,048,576 is about 1.43, shown with one decimal. The language changes the
        // decimal separator, as the German check below shows.
        QCOMPARE(row.sizeText, u"1.4 MB"_s);
        QCOMPARE(PlanRowPresentation::make(tag, std::nullopt, ZavikLanguage::german).sizeText, u"1,4 MB"_s);
    }

    // A row's size beside a "larger than 1.5 MB" rule reads in the unit the rule counts in, with the unit
    // name the size field uses: what reads over 1.5 MB is what the rule takes, and a file of 1.55 million
    // bytes, which the rule leaves, no longer reads "1.6 MB".
    void aSizeReadsInTheUnitItsRuleMatchesIn_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("matches");
        using L = ZavikLanguage;
        // The bound is 1.5 × 1,048,576 = 1,572,864 bytes. 1,550,000 lies below it at about 1.48,
        // and 1,600,000 above it at about 1.53. Both round to 1.5 MB, so the first two rows show
        // the same text with opposite match results.
        QTest::newRow("1.55 decimal MB, under the bound") << qint64(1'550'000) << L::english << u"1.5 MB"_s << false;
        QTest::newRow("1.6 decimal MB, just over") << qint64(1'600'000) << L::english << u"1.5 MB"_s << true;
        QTest::newRow("1.7 decimal MB") << qint64(1'700'000) << L::english << u"1.6 MB"_s << true;
        QTest::newRow("French names the unit as its field") << qint64(1'700'000) << L::french << u"1,6 Mo"_s << true;
        QTest::newRow("German separator") << qint64(1'700'000) << L::german << u"1,6 MB"_s << true;
        // 512,000 / 1,024 is exactly 500. Kilobytes are shown here without decimals, megabytes
        // with one and gigabytes with two.
        QTest::newRow("kilobytes of 1,024 bytes") << qint64(512'000) << L::english << u"500 KB"_s << false;
        QTest::newRow("French kilobytes") << qint64(2048) << L::french << u"2 Ko"_s << false;
        // The LL suffix matters: 3 << 30 is 3,221,225,472, which does not fit a 32-bit int.
        QTest::newRow("gigabytes") << qint64(3LL << 30) << L::english << u"3.00 GB"_s << true;
    }

    void aSizeReadsInTheUnitItsRuleMatchesIn()
    {
        QFETCH(qint64, bytes);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, shown);
        QFETCH(bool, matches);
        OrganizationPlan sized = plan(RuleActionKind::moveToFolder);
        // The row and the rule engine both read this one field, so the text shown and the match
        // result are about the same number.
        sized.file.byteSize = bytes;
        QCOMPARE(PlanRowPresentation::make(sized, std::nullopt, language).sizeText, shown);

        OrganizationRule rule;
        rule.conditionKind = RuleConditionKind::largerThanMB;
        // The rule stores its bound as text with a decimal point, and the German and French rows
        // use it unchanged; only the displayed size is written in the language.
        rule.conditionValue = u"1.5"_s;
        const RuleEngine engine({}, {}, {}, language);
        QCOMPARE(engine.matches(sized.file, engine.evaluationContext(sized.file), engine.compile(rule)), matches);
    }

    // A row shows its file, its folders and its destination on one line each: line breaks in them show as
    // marks, so nothing after the first one is lost.
    void namesWithLineBreaksStayOnOneLine()
    {
        auto move = plan(RuleActionKind::moveToFolder);
        move.file.name = u"line\nbreak.pdf"_s;
        move.sourceURL = QUrl::fromLocalFile(u"/home/u/In\nbox/line\nbreak.pdf"_s);
        // The \r\n pair must give one mark, not two. The second break, in the file name, shows
        // that replacing goes on after the first.
        move.destinationURL = QUrl::fromLocalFile(u"/home/u/Re\r\nports/line\nbreak.pdf"_s);
        const PlanRowPresentation row = PlanRowPresentation::make(move, std::nullopt, ZavikLanguage::english);
        QCOMPARE(row.fileName, u"line\u21B5break.pdf"_s);
        QCOMPARE(row.sourceFolder, u"/home/u/In\u21B5box"_s);
        QCOMPARE(row.destinationPath, u"/home/u/Re\u21B5ports/line\u21B5break.pdf"_s);
        // The review row in the history builds its values by another function, which has to follow
        // the same rule.
        QCOMPARE(reviewPlanRowValues(move).fileName, u"line\u21B5break.pdf"_s);
    }

    void actionSummary_data()
    {
        QTest::addColumn<RuleActionKind>("kind");
        // Becomes the plan's actionValue. An empty optional means that the action has no value at
        // all, which differs from a value made of blanks.
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("summary");

        // A move takes the text after the arrow from the destination that plan() sets, not from
        // the action value.
        QTest::newRow("a move names its destination")
            << RuleActionKind::moveToFolder << std::optional<QString>() << ZavikLanguage::english
            << u"Move to Folder → /home/u/Documents/Reports/report.pdf"_s;
        QTest::newRow("a tag is trimmed") << RuleActionKind::assignLocalTag << std::optional(u" 重要 "_s)
                                          << ZavikLanguage::english << u"Add Zavik Tag · 重要"_s;
        // Trimming " \n " leaves nothing, so the separating dot is dropped together with the
        // value.
        QTest::newRow("a blank tag gives the label alone")
            << RuleActionKind::assignFinderTag << std::optional(u" \n "_s) << ZavikLanguage::english
            << u"Add File Tag"_s;
        QTest::newRow("no tag at all") << RuleActionKind::assignFinderTag << std::optional<QString>()
                                       << ZavikLanguage::english << u"Add File Tag"_s;
        // A value is present but must not appear, since this action has no use for one in its
        // summary. The script row below checks the same for the command text.
        QTest::newRow("trash is the label alone") << RuleActionKind::moveToTrash << std::optional(u"ignored"_s)
                                                  << ZavikLanguage::german << u"In den Papierkorb legen"_s;
        QTest::newRow("a script is the label alone")
            << RuleActionKind::runShellScript << std::optional(u"echo hi"_s) << ZavikLanguage::english
            << u"Run Shell Script"_s;
    }
    void actionSummary()
    {
        QFETCH(RuleActionKind, kind);
        QFETCH(std::optional<QString>, value);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, summary);
        auto made = plan(kind);
        made.actionValue = value;
        // The leading :: is needed because inside the class the plain name means this test
        // function, which hides the free function.
        QCOMPARE(::actionSummary(made, language), summary);
    }

    // Marks, negation, the duplicate check without a value, groups numbered from one whatever their ids.
    void explanationLines()
    {
        RuleMatchExplanation explanation;
        explanation.matchMode = RuleMatchMode::any;
        // Four cases: a plain match, a negated condition that failed, a duplicate check with a
        // value that must be dropped, and a negated condition with an empty value. Negation
        // affects the value text alone; the matched flag is final and is not inverted again.
        explanation.conditions = {result(0, RuleConditionKind::fileExtension, u"pdf, docx"_s, false, true),
                                  result(1, RuleConditionKind::nameContains, u"draft"_s, true, false),
                                  result(2, RuleConditionKind::isDuplicateFile, u"x"_s, true, false),
                                  result(3, RuleConditionKind::nameEquals, QString(), true, true)};
        // The first group has no conditions and did not match. The second numbers its own
        // conditions from 0 again.
        explanation.groups = {
            {0, RuleMatchMode::all, {}, false},
            {1, RuleMatchMode::any, {result(0, RuleConditionKind::largerThanMB, u"10"_s, false, true)}, true}};
        const auto values =
            MatchExplanationValues::make(plan(RuleActionKind::moveToFolder), explanation, ZavikLanguage::english);

        QCOMPARE(values.modeTitle, u"At Least One Condition Matched"_s);
        QVERIFY2(values.modeSentence.contains(u"Match Any"_s), qPrintable(values.modeSentence));
        // The fourth field is false just for the duplicate check, which has no value to show. The
        // negated empty value still reads "≠ " with the field true, so an empty text alone does
        // not hide the value.
        const QList<MatchConditionLine> expected{{true, u"Extension"_s, u"pdf, docx"_s, true, u"Matched"_s},
                                                 {false, u"Name Contains"_s, u"≠ draft"_s, true, u"Not Matched"_s},
                                                 {false, u"Duplicate Files"_s, QString(), false, u"Not Matched"_s},
                                                 {true, u"Name Equals"_s, u"≠ "_s, true, u"Matched"_s}};
        QCOMPARE(values.conditions, expected);
        // Checked before the groups are indexed below, as a failed comparison leaves the function.
        QCOMPARE(values.groups.size(), 2);
        QCOMPARE(values.groups[0].header, u"Condition Group 1 · Match All"_s);
        QVERIFY(values.groups[0].conditions.isEmpty());
        QVERIFY(!values.groups[0].isMatch);
        QCOMPARE(values.groups[1].header, u"Condition Group 2 · Match Any"_s);
        QCOMPARE(values.actionSummary, u"Move to Folder → /home/u/Documents/Reports/report.pdf"_s);
    }

    // A category condition's value names its categories in the user's language; the stored names are for
    // matching only.
    void explanationNamesCategoriesInTheLanguage()
    {
        RuleMatchExplanation explanation;
        // The second value mixes a stored category name with a word that is not one, and uses a
        // semicolon. 图片 becomes Bilder, Pictures stays as typed, and the separator comes out as a
        // comma.
        explanation.conditions = {result(0, RuleConditionKind::category, u"图片, 文档"_s, false, true),
                                  result(1, RuleConditionKind::category, u"图片; Pictures"_s, true, false)};
        const auto values =
            MatchExplanationValues::make(plan(RuleActionKind::moveToFolder), explanation, ZavikLanguage::german);
        QCOMPARE(values.conditions[0].valueText, u"Bilder, Dokumente"_s);
        QCOMPARE(values.conditions[1].valueText, u"≠ Bilder, Pictures"_s);
    }

    // The host's model keeps the skip choice and the open explanation by plan id: a protected plan
    // starts skipped, the box flips it and the hold line follows; a plan that leaves and comes back
    // keeps its skip choice, but its explanation closes.
    void hostModelKeepsTheChoicesByPlanID()
    {
        // Declared before the model, which is given a plain pointer to the store. Locals are
        // destroyed in reverse order, so the store outlives the model.
        StoreFixture fixture;
        fixture.store->setAppLanguage(ZavikLanguage::simplifiedChinese);
        RulePreviewPlanListModel model;
        model.setStore(fixture.store.get());
        auto blocked = plan(RuleActionKind::moveToFolder, u"位于项目内"_s);
        // An explanation without conditions is enough to make the row expandable. The free plan
        // gets none, so its hasExplanation is false.
        blocked.matchExplanation = RuleMatchExplanation{};
        const auto free = plan(RuleActionKind::copyToFolder);
        model.setPlans({blocked, free});

        QCOMPARE(model.skippedPlanIDs(), QSet<QUuid>{blocked.id});
        QCOMPARE(role(model, blocked.id, "isSkipped").toBool(), true);
        QCOMPARE(role(model, blocked.id, "holdText").toString(), u"位于项目内"_s);
        QCOMPARE(role(model, blocked.id, "noteText").toString(), u"目标位于监控文件夹外，后台不会自动执行。"_s);
        QCOMPARE(role(model, free.id, "hasSkipControl").toBool(), false);
        QCOMPARE(role(model, free.id, "hasExplanation").toBool(), false);

        // The spy must exist before the toggle to catch its signal. One toggle is expected to give
        // one dataChanged.
        QSignalSpy changedRows(model.rows(), &QAbstractItemModel::dataChanged);
        model.toggleSkipped(zavik::uuidText(blocked.id));
        QCOMPARE(changedRows.size(), 1);
        QCOMPARE(role(model, blocked.id, "isSkipped").toBool(), false);
        QCOMPARE(role(model, blocked.id, "holdState").toString(), u"released"_s);
        QCOMPARE(role(model, blocked.id, "holdText").toString(), u"已确认 · 将执行"_s);
        QCOMPARE(role(model, blocked.id, "skipHelp").toString(), u"重新勾选后，此项目会被跳过"_s);
        QVERIFY(model.skippedPlanIDs().isEmpty());
        // The plans to run include both, in the order they were set, so run[0] is the released
        // one. Its reason is cleared and protected execution allowed, the same result that
        // displayPlan() gives.
        const QList<OrganizationPlan> run = model.plansAsRun();
        QCOMPARE(run.size(), 2);
        QVERIFY(run[0].allowsProtectedExecution && !run[0].executionBlockReason);

        model.toggleSkipped(zavik::uuidText(free.id)); // nothing to skip on a free plan
        QVERIFY(model.skippedPlanIDs().isEmpty());

        model.toggleExpanded(zavik::uuidText(blocked.id));
        QCOMPARE(role(model, blocked.id, "isExpanded").toBool(), true);
        QCOMPARE(role(model, blocked.id, "explanationToggleText").toString(), u"收起执行原因"_s);

        // The first call removes the protected plan and the second brings it back in another
        // position. It would start skipped if it were new, so isSkipped being false proves that
        // the earlier release was remembered.
        model.setPlans({free});
        model.setPlans({free, blocked});
        QCOMPARE(role(model, blocked.id, "isSkipped").toBool(), false);
        QCOMPARE(role(model, blocked.id, "isExpanded").toBool(), false);

        // No setPlans() follows the change: the row must give its text in the store's current
        // language when it is read again.
        fixture.store->setAppLanguage(ZavikLanguage::english);
        QCOMPARE(role(model, free.id, "actionText").toString(), u"Copy to Folder"_s);
    }
};

QTEST_GUILESS_MAIN(TestPlanRowPresentation)
#include "tst_plan_row_presentation.moc"
