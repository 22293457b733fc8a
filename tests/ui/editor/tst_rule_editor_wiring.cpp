/*
 * Checks the plain logic behind the rule editor: which rows and titles a rule yields, what the
 * edit functions return, which drops are taken, how connector lines are drawn and how folder
 * values are handled. Small builders turn numbers into ids, conditions, groups and whole rules,
 * and two helpers turn results back into short strings or number lists that fit in a table. Most
 * tests are pairs: a slot ending in _data fills a table, and Qt Test then runs the slot of the
 * same name once per row. The edit functions return the changed value, so a test carries state by
 * assigning the result back to its own local variable. No state passes between tests.
 */
#include "ui/editor/branch_path.h"
#include "ui/editor/drop_rules.h"
#include "ui/editor/exclusion_edit.h"
#include "ui/editor/group_conditions.h"
#include "ui/editor/rule_editor_wiring.h"
#include "ui/editor/rule_value_placeholders.h"

#include <QtTest>

namespace {

// Gives a fixed, readable id for a small number. The number is padded to the twelve digits of the
// last UUID block, so 12 ends in 000000000012. Decimal digits are also valid hex digits, so the
// text parses and the id still ends in the number as written, which described() relies on.
QUuid numbered(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Ids 100, 101, … in the order they are asked for.
UuidSource counter(int first = 100)
{
    // The count lives inside the lambda, so each call of counter() starts a new sequence at first.
    // Tests that want consecutive ids must keep one source and hand it to several edits.
    return [next = first]() mutable { return numbered(next++); };
}

// The value is the same number as the id, in text form. This lets conditionNumbers() read an order
// back from the values without comparing ids.
RuleCondition condition(int n)
{
    return RuleCondition{numbered(n), RuleConditionKind::nameContains, QString::number(n), false};
}

// Builds a group with exactly the listed conditions, in the listed order. An empty list is allowed
// and gives a group without conditions, as group 30 in the fixture has.
RuleConditionGroup group(int n, QList<int> conditions, RuleMatchMode mode = RuleMatchMode::all)
{
    RuleConditionGroup made;
    made.id = numbered(n);
    made.matchMode = mode;
    // Drops whatever a default-constructed group holds, so the result depends on the list alone.
    made.conditions.clear();
    for (const int each : conditions)
        made.conditions.append(condition(each));
    return made;
}

// Builds a rule by name. The checks are independent, so one name can trigger several: "three
// additional any" gets the extra conditions and groups and also the any mode. A name that matches
// none, such as "primary only", leaves a default rule with id 1, so a mistyped name in a table
// goes unnoticed here.
OrganizationRule fixture(const QString &name)
{
    OrganizationRule rule;
    rule.id = numbered(1);
    if (name == u"one group") rule.conditionGroups = {group(20, {21, 22})};
    if (name.startsWith(u"three additional")) {
        // The number ranges are kept apart: 11 to 13 for additional conditions, 20, 30 and 40 for
        // groups, 21 and 41 for conditions inside groups, 51 and 52 for steps. Any two-digit tail
        // in a failed comparison therefore points to one element.
        rule.additionalConditions = {condition(11), condition(12), condition(13)};
        rule.conditionGroups = {group(20, {21}), group(30, {}), group(40, {41})};
    }
    if (name.endsWith(u"any")) rule.matchMode = RuleMatchMode::any;
    if (name == u"steps") rule.actionSteps = {RuleActionStep{numbered(51), RuleActionKind::moveToTrash, "x"},
                                              RuleActionStep{numbered(52), RuleActionKind::copyToFolder, "y"}};
    return rule;
}

// A row as "<identifier tail> <relation or -> <up><down><delete>", e.g. "primary - 01-".
QStringList described(const QList<RuleEditorRowWiring> &rows)
{
    QStringList lines;
    for (const RuleEditorRowWiring &row : rows) {
        // Takes the part after the last colon and keeps two characters of it. The id of
        // numbered(12) shows as "12", and in the tables the primary condition shows as "ry" and
        // the primary action as "on". Ids from 100 up would lose their first digit, so keep row
        // fixtures below 100.
        const QString tail = row.identifier.section(QLatin1Char(':'), -1).right(2);
        lines.append(QStringLiteral("%1 %2 %3%4%5")
                         .arg(tail, row.relation.value_or(QStringLiteral("-")))
                         .arg(int(row.canMoveUp))
                         .arg(int(row.canMoveDown))
                         .arg(row.deletable ? QStringLiteral("x") : QStringLiteral("-")));
    }
    return lines;
}

// Reads the order of a group back from the condition values. A value that is not a number reads as
// 0, and a duplicate reads the same as its original, so checks on added or copied conditions
// compare the whole condition instead.
QList<int> conditionNumbers(const RuleConditionGroup &made)
{
    QList<int> numbers;
    for (const RuleCondition &each : made.conditions)
        numbers.append(each.value.toInt());
    return numbers;
}

// The text a condition row inside a group carries when dragged. It names both the group and the
// condition, which lets a move reject a condition that claims another group.
QString groupIdentifier(int groupNumber, int conditionNumber)
{
    return GroupConditions::dragIdentifier(numbered(groupNumber), numbered(conditionNumber));
}

} // namespace

// The slots must stay private slots of a Q_OBJECT class, because Qt Test finds them through the
// meta-object. A _data slot must keep the exact name of its test plus the suffix, or the test runs
// without its table.
class TestRuleEditorWiring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names a fixture and lists the expected titles, label and rows in the notation of
    // described(). With three additional conditions, 11 can move up although it heads its list,
    // because the primary stands above it, and 13 cannot move down. Groups move among themselves:
    // 20 cannot go up and 40 cannot go down, though 20 still carries a relation word. In any mode
    // the relation words change to OR while the move flags stay the same.
    void wiring_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("conditions");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("actions");
        // Primary only: no titles, the primary can go nowhere and has no delete.
        QTest::newRow("primary only") << "primary only" << "" << "" << "MATCH ALL" << QStringList{"ry - 00-"}
                                      << QStringList{} << QStringList{"on - 00-"};
        // A group makes the WHEN title appear, yet the primary still cannot move down.
        QTest::newRow("one group") << "one group" << "AND" << "" << "MATCH ALL" << QStringList{"ry - 00-"}
                                   << QStringList{"20 AND 00x"} << QStringList{"on - 00-"};
        QTest::newRow("three additional") << "three additional" << "AND" << "" << "MATCH ALL"
                                          << QStringList{"ry - 01-", "11 AND 11x", "12 AND 11x", "13 AND 10x"}
                                          << QStringList{"20 AND 01x", "30 AND 11x", "40 AND 10x"}
                                          << QStringList{"on - 00-"};
        QTest::newRow("three additional, any") << "three additional any" << "OR" << "" << "MATCH ANY"
                                               << QStringList{"ry - 01-", "11 OR 11x", "12 OR 11x", "13 OR 10x"}
                                               << QStringList{"20 OR 01x", "30 OR 11x", "40 OR 10x"}
                                               << QStringList{"on - 00-"};
        // Every step can move up (the first one swaps with the primary); the last cannot move down.
        QTest::newRow("steps") << "steps" << "" << "AND" << "MATCH ALL" << QStringList{"ry - 00-"} << QStringList{}
                               << QStringList{"on - 01-", "51 AND 11x", "52 AND 10x"};
    }

    void wiring()
    {
        // The names in this column must match what fixture() tests for. The row tag is separate
        // text: "three additional, any" has a comma that the fixture name lacks.
        QFETCH(QString, name);
        const OrganizationRule rule = fixture(name);
        // A missing title is turned into an empty string so that the table can use a plain string
        // column. The check therefore does not tell a missing title from an empty one.
        QTEST(RuleEditorWiring::whenTitle(rule).value_or(QString()), "when");
        QTEST(RuleEditorWiring::thenTitle(rule).value_or(QString()), "then");
        QTEST(RuleEditorWiring::matchModeLabel(rule.matchMode), "label");
        QTEST(described(RuleEditorWiring::conditionRows(rule)), "conditions");
        QTEST(described(RuleEditorWiring::groupRows(rule)), "groups");
        QTEST(described(RuleEditorWiring::actionRows(rule)), "actions");
    }

    // The four add buttons append one fresh element each; deletions remove by id and leave the primaries.
    void addsAndDeletions()
    {
        OrganizationRule rule = fixture(QStringLiteral("three additional"));
        // One source serves all four adds. The expected ids run from 100 to 104 across them, which
        // holds only if each add advances this same count. The order of the adds matters too: the
        // group takes 101 for itself and 102 for the condition it starts with, so the exclusion
        // gets 103 and the step 104.
        const UuidSource ids = counter();
        rule = RuleEditorWiring::addCondition(rule, ids);
        rule = RuleEditorWiring::addConditionGroup(rule, ids);
        rule = RuleEditorWiring::addExclusion(rule, ids);
        rule = RuleEditorWiring::addActionStep(rule, ids);
        // The extra parentheses around the braced value are needed, since the preprocessor would
        // otherwise split the macro arguments at the commas inside the braces.
        QCOMPARE(rule.additionalConditions.last(), (RuleCondition{numbered(100), RuleConditionKind::nameContains, "", false}));
        QCOMPARE(rule.conditionGroups.last().id, numbered(101));
        QCOMPARE(rule.conditionGroups.last().matchMode, RuleMatchMode::all);
        QCOMPARE(rule.conditionGroups.last().conditions,
                 (QList<RuleCondition>{{numbered(102), RuleConditionKind::nameContains, "", false}}));
        QCOMPARE(rule.exclusions, (QList<ExclusionRule>{{numbered(103), true, ExclusionKind::fileExtension, ""}}));
        QCOMPARE(rule.actionSteps, (QList<RuleActionStep>{{numbered(104), RuleActionKind::moveToFolder, ""}}));

        const OrganizationRule before = rule;
        // Conditions, groups and steps are removed by row identifier, while an exclusion is
        // removed by its bare id.
        rule = RuleEditorWiring::removeCondition(rule, RulePipelines::conditionIdentifier(numbered(12)));
        rule = RuleEditorWiring::removeConditionGroup(rule, RuleEditorWiring::conditionGroupIdentifier(numbered(30)));
        rule = RuleEditorWiring::removeActionStep(rule, RulePipelines::actionStepIdentifier(numbered(104)));
        rule = RuleEditorWiring::removeExclusion(rule, numbered(103));
        // Three conditions plus the added one, minus 12, leaves 11, 13 and 100, so index 1 is now
        // 13. The groups go the same way: 20, 40 and 101 remain after 30 is removed. Checking
        // index 1 as well as the size shows that the right element went and the order held.
        QCOMPARE(rule.additionalConditions.size(), 3);
        QCOMPARE(rule.additionalConditions[1].id, numbered(13));
        QCOMPARE(rule.conditionGroups.size(), 3);
        QCOMPARE(rule.conditionGroups[1].id, numbered(40));
        QVERIFY(rule.actionSteps.isEmpty());
        QVERIFY(rule.exclusions.isEmpty());
        // The primaries have no delete; an id gone already removes nothing.
        const OrganizationRule after = rule;
        rule = RuleEditorWiring::removeCondition(rule, RulePipelines::primaryConditionIdentifier);
        rule = RuleEditorWiring::removeActionStep(rule, RulePipelines::primaryActionIdentifier);
        rule = RuleEditorWiring::removeCondition(rule, RulePipelines::conditionIdentifier(numbered(12)));
        QCOMPARE(rule, after);
        // Guards the comparison above: if equality ignored the fields changed by the deletions,
        // that check would pass without proving anything, and this one would fail.
        QVERIFY(before != after);
    }

    // A kind menu writes the kind only: the value stays byte for byte, also through a round trip.
    void kindChangesKeepTheValue_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<RuleConditionKind>("from");
        QTest::addColumn<RuleConditionKind>("through");
        QTest::newRow("regex to tokens") << "^(a|b)$" << RuleConditionKind::nameMatchesRegex
                                         << RuleConditionKind::nameContains;
        QTest::newRow("tokens to number") << "pdf; .PNG|pdf" << RuleConditionKind::fileExtension
                                          << RuleConditionKind::largerThanMB;
        QTest::newRow("number to tokens") << " 12,5 " << RuleConditionKind::smallerThanMB
                                          << RuleConditionKind::category;
    }

    // Runs the same change on the primary condition, whose fields sit directly on the rule, and on
    // an additional one, whose fields sit in a list element. Both are addressed by identifier
    // through the same two setters.
    void kindChangesKeepTheValue()
    {
        QFETCH(QString, value);
        QFETCH(RuleConditionKind, from);
        QFETCH(RuleConditionKind, through);
        OrganizationRule rule = fixture(QStringLiteral("three additional"));
        rule.conditionKind = from;
        rule.conditionValue = value;
        // Index 1 is condition 12 in this fixture, the one the identifier below names. The two
        // must be changed together.
        rule.additionalConditions[1].kind = from;
        rule.additionalConditions[1].value = value;
        const OrganizationRule before = rule;
        for (const QString &identifier :
             {RulePipelines::primaryConditionIdentifier, RulePipelines::conditionIdentifier(numbered(12))}) {
            rule = RuleEditorWiring::setConditionKind(rule, identifier, through);
            rule = RuleEditorWiring::setConditionNegated(rule, identifier, true);
        }
        QCOMPARE(rule.conditionValue, value);
        QCOMPARE(rule.additionalConditions[1].value, value);
        QCOMPARE(rule.additionalConditions[1].kind, through);
        QVERIFY(rule.isConditionNegated && rule.additionalConditions[1].isNegated);
        for (const QString &identifier :
             {RulePipelines::primaryConditionIdentifier, RulePipelines::conditionIdentifier(numbered(12))}) {
            rule = RuleEditorWiring::setConditionKind(rule, identifier, from);
            rule = RuleEditorWiring::setConditionNegated(rule, identifier, false);
        }
        // Compares the whole rule, so a setter that touched a neighbouring condition or any other
        // compared field would fail here even if the value survived.
        QCOMPARE(rule, before);
    }

    // Negation changes the wording of the relation and not just a prefix: "CONTAINS" becomes "DOES
    // NOT CONTAIN", while "IS" becomes "IS NOT". Each row therefore spells out both forms.
    void relationWords_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("negated");
        QTest::newRow("extension") << RuleConditionKind::fileExtension << "IS" << "IS NOT";
        QTest::newRow("contains") << RuleConditionKind::nameContains << "CONTAINS" << "DOES NOT CONTAIN";
        QTest::newRow("regex") << RuleConditionKind::nameMatchesRegex << "MATCHES" << "DOES NOT MATCH";
        QTest::newRow("larger") << RuleConditionKind::largerThanMB << "IS GREATER THAN" << "IS NOT GREATER THAN";
        QTest::newRow("created before") << RuleConditionKind::createdBeforeDays << "IS MORE THAN" << "IS NOT MORE THAN";
        QTest::newRow("duplicate") << RuleConditionKind::isDuplicateFile << "IS" << "IS NOT";
    }

    void relationWords()
    {
        QFETCH(RuleConditionKind, kind);
        QTEST(RuleEditorWiring::conditionRelationWord(kind, false), "plain");
        QTEST(RuleEditorWiring::conditionRelationWord(kind, true), "negated");
    }

    // A drop puts the dragged condition directly before the target. With 1, 2, 3, dropping 1 onto
    // 3 takes 1 out, leaving 2, 3, and inserts it before 3, giving 2, 1, 3. Dropping 1 onto 2
    // changes nothing because it already stands there. The last three rows are refused and keep
    // the order, even where the identifier ends in 3, a condition that the group does contain.
    void groupMoves_data()
    {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QList<int>>("order");
        QTest::newRow("3 onto 1") << groupIdentifier(20, 3) << groupIdentifier(20, 1) << QList<int>{3, 1, 2};
        QTest::newRow("1 onto 2") << groupIdentifier(20, 1) << groupIdentifier(20, 2) << QList<int>{1, 2, 3};
        QTest::newRow("1 onto 3") << groupIdentifier(20, 1) << groupIdentifier(20, 3) << QList<int>{2, 1, 3};
        QTest::newRow("onto itself") << groupIdentifier(20, 2) << groupIdentifier(20, 2) << QList<int>{1, 2, 3};
        QTest::newRow("another group's prefix") << groupIdentifier(30, 3) << groupIdentifier(20, 1)
                                                << QList<int>{1, 2, 3};
        QTest::newRow("top-level identifier") << RulePipelines::conditionIdentifier(numbered(3))
                                              << groupIdentifier(20, 1) << QList<int>{1, 2, 3};
        QTest::newRow("not a uuid") << QStringLiteral("builder-group-condition:%1:zz").arg(zavik::uuidText(numbered(20)))
                                    << groupIdentifier(20, 1) << QList<int>{1, 2, 3};
    }

    void groupMoves()
    {
        QFETCH(QString, dragged);
        QFETCH(QString, before);
        QTEST(conditionNumbers(GroupConditions::moveCondition(group(20, {1, 2, 3}), dragged, before)), "order");
    }

    // Moves by direction stop at the ends; duplicating the second puts the copy third; rows lose their
    // delete when one condition is left.
    void groupEdits()
    {
        // The group is const and reused below, so each check starts again from 1, 2, 3 and the
        // edits do not build on one another. The any mode makes the relation word in the rows OR.
        const RuleConditionGroup three = group(20, {1, 2, 3}, RuleMatchMode::any);
        QCOMPARE(conditionNumbers(GroupConditions::moveCondition(three, numbered(1), RuleMoveDirection::up)),
                 (QList<int>{1, 2, 3}));
        QCOMPARE(conditionNumbers(GroupConditions::moveCondition(three, numbered(3), RuleMoveDirection::down)),
                 (QList<int>{1, 2, 3}));
        QCOMPARE(conditionNumbers(GroupConditions::moveCondition(three, numbered(2), RuleMoveDirection::up)),
                 (QList<int>{2, 1, 3}));
        // The copy takes a fresh id from the source but keeps kind, value and negation. It lands
        // at index 2, right after its original at index 1.
        const RuleConditionGroup copied = GroupConditions::duplicateCondition(three, numbered(2), counter());
        QCOMPARE(copied.conditions.size(), 4);
        QCOMPARE(copied.conditions[2], (RuleCondition{numbered(100), RuleConditionKind::nameContains, "2", false}));
        QCOMPARE(GroupConditions::addCondition(three, counter()).conditions.last(),
                 (RuleCondition{numbered(100), RuleConditionKind::nameContains, "", false}));
        // The first row has no relation word because nothing precedes it in the group. With three
        // conditions each row can be deleted; the next check shows a single row without delete or
        // moves.
        QCOMPARE(described(GroupConditions::rows(three)), (QStringList{"01 - 01x", "02 OR 11x", "03 OR 10x"}));
        QCOMPARE(described(GroupConditions::rows(group(20, {1}))), (QStringList{"01 - 00-"}));
        QVERIFY(GroupConditions::rows(group(20, {})).isEmpty());
        QCOMPARE(conditionNumbers(GroupConditions::removeCondition(three, numbered(2))), (QList<int>{1, 3}));
    }

    // Each row describes one drop on card A: what is dragged, which card it came from, the row it
    // lands on and whether the host can move rows. The expected result is the identifier to move,
    // or an empty string when the drop is refused.
    void drops_data()
    {
        QTest::addColumn<bool>("actionRow");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("sourceRule");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("hasMoveBefore");
        QTest::addColumn<QString>("taken");
        const QString rule = QStringLiteral("A");
        const QString c1 = RulePipelines::conditionIdentifier(numbered(11));
        const QString c2 = RulePipelines::conditionIdentifier(numbered(12));
        const QString prefix = RulePipelines::conditionIdentifierPrefix;
        const QString s1 = RulePipelines::actionStepIdentifier(numbered(51));
        const QString primary = RulePipelines::primaryActionIdentifier;
        // Runs the same cases for condition rows and action rows, since the two have separate
        // functions that must agree on these rules. The kind goes into the tag through addRow,
        // which formats it, so that the two sets have distinct names.
        for (const bool action : {false, true}) {
            const QString kind = action ? QStringLiteral("action") : QStringLiteral("condition");
            const QString mine = action ? s1 : c1;
            const QString target = action ? primary : c2;
            QTest::addRow("%s: accepted", qPrintable(kind)) << action << QStringList{mine} << rule << prefix << target
                                                          << true << mine;
            QTest::addRow("%s: empty list", qPrintable(kind)) << action << QStringList{} << rule << prefix << target
                                                            << true << "";
            QTest::addRow("%s: first string only", qPrintable(kind))
                << action << QStringList{mine, QStringLiteral("junk")} << rule << prefix << target << true << mine;
            QTest::addRow("%s: prefix inside", qPrintable(kind))
                << action << QStringList{QStringLiteral("x") + mine} << rule << prefix << target << true << "";
            QTest::addRow("%s: onto itself", qPrintable(kind)) << action << QStringList{target} << rule << prefix
                                                             << target << true << "";
            QTest::addRow("%s: host without move", qPrintable(kind))
                << action << QStringList{mine} << rule << prefix << target << false << "";
            QTest::addRow("%s: from another card", qPrintable(kind))
                << action << QStringList{mine} << QStringLiteral("B") << prefix << target << true << "";
            QTest::addRow("%s: text from outside", qPrintable(kind))
                << action << QStringList{mine} << QString() << prefix << target << true << "";
            QTest::addRow("%s: group card", qPrintable(kind))
                << action << QStringList{RuleEditorWiring::conditionGroupIdentifier(numbered(20))} << rule << prefix
                << target << true << "";
        }
        // These cases exist for one kind of row or mix the two, so they stay outside the loop. An
        // action row refuses a condition and the reverse, even within one card. A target without
        // an identifier still accepts a drop, and the primary action can itself be dragged onto a
        // step.
        QTest::newRow("condition on an action row") << true << QStringList{c1} << rule << prefix << primary << true << "";
        QTest::newRow("action on a condition row") << false << QStringList{primary} << rule << prefix << c2 << true << "";
        QTest::newRow("condition row without prefix") << false << QStringList{c1} << rule << "" << c2 << true << "";
        QTest::newRow("row without identifier") << false << QStringList{c1} << rule << prefix << "" << true << c1;
        QTest::newRow("primary action onto a step") << true << QStringList{primary} << rule << prefix << s1 << true
                                                    << primary;
    }

    void drops()
    {
        QFETCH(bool, actionRow);
        QFETCH(QStringList, texts);
        QFETCH(QString, sourceRule);
        QFETCH(QString, prefix);
        QFETCH(QString, target);
        QFETCH(bool, hasMoveBefore);
        // The object is created directly, so the rules are tested without a QML engine.
        DropRulesSingleton rules;
        // The target card is fixed as A, so sourceRule alone decides whether a drop comes from the
        // same card. The prefix is passed for condition rows only; in the action rows of the table
        // it has no effect.
        const QString taken =
            actionRow ? rules.actionRowTakes(texts, sourceRule, QStringLiteral("A"), target, hasMoveBefore)
                      : rules.conditionRowTakes(texts, sourceRule, QStringLiteral("A"), target, hasMoveBefore, prefix);
        QTEST(taken, "taken");
    }

    // Paths are compared as text with two decimals, so a change in rounding fails as well as a
    // change in shape. A path ends at the left edge of the target, at half its height. In "close"
    // the gap is 7 but counts as 18: the trunk is at 23 + 0.54 × 18 = 32.72, and the radius is
    // 3.96, which is 0.22 × 18 and smaller than both 8 and 0.24 × 50 = 12. The line still ends at
    // the real edge, 30, so its last stretch runs back to the left.
    void connectors_data()
    {
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QString>("svg");
        // The pill is (0, 40, 46, 20): its centre (23, 50) starts every path.
        // Level within a point: one straight line.
        QTest::newRow("level") << QRectF(56, 30.5, 300, 40) << "M 23.00 50.00 L 56.00 50.50";
        // dy 10 with a wide gap: r = 0.24 × 10 = 2.4, trunk at 23 + 0.54 × 33.
        QTest::newRow("just below") << QRectF(56, 40, 300, 40)
                                    << "M 23.00 50.00 L 38.42 50.00 Q 40.82 50.00 40.82 52.40 L 40.82 57.60 "
                                       "Q 40.82 60.00 43.22 60.00 L 56.00 60.00";
        // Above: the elbow turns upwards (negative signed radius), capped at 8.
        QTest::newRow("far above") << QRectF(200, -100, 300, 40)
                                   << "M 23.00 50.00 L 110.58 50.00 Q 118.58 50.00 118.58 42.00 L 118.58 -72.00 "
                                      "Q 118.58 -80.00 126.58 -80.00 L 200.00 -80.00";
        // A row less than 18 to the right of the pill's centre is placed as if 18 away.
        QTest::newRow("close") << QRectF(30, 80, 300, 40)
                               << "M 23.00 50.00 L 28.76 50.00 Q 32.72 50.00 32.72 53.96 L 32.72 96.04 "
                                  "Q 32.72 100.00 36.68 100.00 L 30.00 100.00";
    }

    void connectors()
    {
        QFETCH(QRectF, target);
        QTEST(BranchPath::between(QRectF(0, 40, 46, 20), target).svg(), "svg");
    }

    // The section's host edits: only the fields present are written, an unknown kind is ignored.
    void exclusionEdits()
    {
        // The value suits a name match and is no typical extension, so it would show if a change
        // of kind cleared or rewrote the value.
        const ExclusionRule start{numbered(7), true, ExclusionKind::nameContains, QStringLiteral(".DS_Store")};
        ExclusionRule edited = applyExclusionEdit(start, {{"kind", zavik::rawValue(ExclusionKind::fileExtension)}});
        QCOMPARE(edited.value, QStringLiteral(".DS_Store"));
        QCOMPARE(edited.kind, ExclusionKind::fileExtension);
        edited = applyExclusionEdit(edited, {{"kind", zavik::rawValue(ExclusionKind::nameContains)}});
        QCOMPARE(edited, start);
        QCOMPARE(applyExclusionEdit(start, {{"kind", "nonsense"}, {"isEnabled", false}}).kind, ExclusionKind::nameContains);
        QCOMPARE(applyExclusionEdit(start, {{"isEnabled", false}}).isEnabled, false);
        // The text is stored whole; the comma does not split it at this stage.
        QCOMPARE(applyExclusionEdit(start, {{"value", "a, b"}}).value, QStringLiteral("a, b"));
    }

    // The chooser gets a start folder for an absolute path, which is passed on with its trailing
    // slash, and for a leading tilde that stands alone or before a slash. Relative paths and
    // "~ann" give an empty result. The expected home paths are computed at run time, so the table
    // holds under any account.
    void folderChooser_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("start");
        QTest::newRow("absolute") << "/Users/a/Downloads/" << "/Users/a/Downloads/";
        QTest::newRow("relative") << "Documents/PDF" << "";
        QTest::newRow("the home folder's tilde") << "~/Downloads" << QDir::homePath() + "/Downloads";
        QTest::newRow("tilde alone") << "~" << QDir::homePath();
        QTest::newRow("another user's tilde") << "~ann/Downloads"
                                              << "";
        QTest::newRow("empty") << "" << "";
    }

    void folderChooser()
    {
        QFETCH(QString, value);
        QTEST(folderChooserStart(value), "start");
    }

    void folderChooserWrites()
    {
        // The chosen path is cleaned before it is stored: "b/.." cancels out, and a trailing slash
        // is dropped.
        QCOMPARE(chosenFolderValue(QStringLiteral("/a/b/../c")), QStringLiteral("/a/c"));
        QCOMPARE(chosenFolderValue(QStringLiteral("/Users/a/Downloads/../Desktop/")), QStringLiteral("/Users/a/Desktop"));
        const QList<RuleActionKind> folders{RuleActionKind::moveToFolder, RuleActionKind::copyToFolder,
                                            RuleActionKind::archiveToFolder, RuleActionKind::compressToArchive};
        // Goes through each action kind, so a new kind is expected not to be a folder action until
        // it is added to the list above.
        for (const RuleActionKind kind : zavik::allCases<RuleActionKind>())
            QCOMPARE(isFolderAction(kind), folders.contains(kind));
        // The shell placeholder quotes the path, so a name with spaces stays one argument.
        QVERIFY(actionPlaceholder(RuleActionKind::runShellScript).contains(u"\"$ZAVIK_FILE_PATH\""));
    }
};

// Starts the tests with a core application and no GUI, so tests added here cannot rely on windows
// or other GUI services. The moc include that follows is needed because the Q_OBJECT class is
// defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestRuleEditorWiring)
#include "tst_rule_editor_wiring.moc"
