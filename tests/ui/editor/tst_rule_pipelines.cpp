/*
 * Runs the move, duplicate and write-back functions of RulePipelines on one fixed rule and
 * compares each result as a line of text. Before a row runs, init() rebuilds the rule and the id
 * table; operations() then hands the row's operation name to run() and describe() flattens the
 * returned rule. Ids gives stored ids short names and numbers newly made ones, so a row shows
 * which ids were kept and which were replaced. The text leaves out condition and action kinds, so
 * a separate test covers those, and another pins the identifier texts.
 */
#include "ui/editor/rule_pipelines.h"

#include <QtTest>

namespace {

// Named ids for the fixture, and a source whose fresh ids read N1, N2, … in the order they are made.
struct Ids {
    // Keyed by id because the output turns ids into names. The way back, in the test class,
    // searches by value, so names must stay unique within a fixture.
    QHash<QUuid, QString> names;
    int made = 0;

    QUuid named(const QString &name)
    {
        const QUuid id = QUuid::createUuid();
        names.insert(id, name);
        return id;
    }
    // The returned function keeps a pointer to this object and must not outlive it. Sources taken
    // from the same object share one count, so a second source goes on where the first stopped.
    UuidSource source()
    {
        return [this] { return named(QStringLiteral("N%1").arg(++made)); };
    }
    // An id that was not made by named() prints as "?", which no expected text contains, so an
    // operation that took its id from elsewhere fails its row.
    QString name(const QUuid &id) const { return names.value(id, QStringLiteral("?")); }
};

// Gives value@name, with "!" in front when negated: value "c" under id C becomes "!c@C".
QString conditionText(const RuleCondition &condition, const Ids &ids)
{
    return (condition.isNegated ? QStringLiteral("!") : QString()) + condition.value + u'@' + ids.name(condition.id);
}

// "p | a@A b@B" for the conditions, groups in brackets, then the actions: what a row compares.
QString describe(const OrganizationRule &rule, const Ids &ids)
{
    QStringList conditions, groups, steps;
    for (const RuleCondition &condition : rule.additionalConditions)
        conditions.append(conditionText(condition, ids));
    for (const RuleConditionGroup &group : rule.conditionGroups) {
        QStringList inner;
        for (const RuleCondition &condition : group.conditions)
            inner.append(conditionText(condition, ids));
        groups.append(ids.name(group.id) + u'[' + inner.join(u' ') + u']');
    }
    for (const RuleActionStep &step : rule.actionSteps)
        steps.append(step.value + u'@' + ids.name(step.id));
    // This form of arg() fills all places in one pass, so a value that itself held "%3" would stay
    // as it is. The primary condition and action print without @name because the rule stores no id
    // for them.
    return QStringLiteral("%1%2 | %3; %4; %5 | %6")
        .arg(rule.isConditionNegated ? QStringLiteral("!") : QString(), rule.conditionValue, conditions.join(u' '),
             groups.join(u' '), rule.actionValue, steps.join(u' '));
}

// The text describe() gives for the rule built in init(); the two must change together. Values are
// lower case and id names upper case, so "a@A" is value a under id A.
const QString untouched = QStringLiteral("p | a@A b@B !c@C; G1[x@X y@Y] G2[z@Z]; pa | s1@S1 s2@S2");

} // namespace

// QtTest calls init() before each data row, so no row sees ids or changes left by another and rows
// can be run singly.
class TestRulePipelines : public QObject {
    Q_OBJECT

    Ids ids;
    OrganizationRule rule;

    // A linear search by value. An unknown name gives a null QUuid and no error, so names passed
    // here must match those in init().
    QUuid id(const QString &name) const { return ids.names.key(name); }
    QString conditionDrag(const QString &name) const { return RulePipelines::conditionIdentifier(id(name)); }
    QString stepDrag(const QString &name) const { return RulePipelines::actionStepIdentifier(id(name)); }

    // Rows carry operation names instead of ids because the table is built before init() makes the
    // random ids; the names are resolved here, when the row runs.
    OrganizationRule run(const QString &operation)
    {
        using namespace RulePipelines;
        // One source serves the whole operation, so ids taken while a pipeline is built and while
        // it is applied come from the same count.
        const UuidSource fresh = ids.source();
        const auto up = RuleMoveDirection::up, down = RuleMoveDirection::down;
        if (operation == "A up") return moveAdditionalCondition(rule, id("A"), up, fresh);
        if (operation == "B down") return moveAdditionalCondition(rule, id("B"), down, fresh);
        if (operation == "C down") return moveAdditionalCondition(rule, id("C"), down, fresh);
        // An id that is in none of the rule's lists; the row expects the rule back unchanged.
        if (operation == "unknown up") return moveAdditionalCondition(rule, QUuid::createUuid(), up, fresh);
        if (operation == "primary down") return movePrimaryConditionDown(rule, fresh);
        if (operation == "C before primary") return moveTopLevelCondition(rule, conditionDrag("C"), primaryConditionIdentifier, fresh);
        if (operation == "primary before C") return moveTopLevelCondition(rule, primaryConditionIdentifier, conditionDrag("C"), fresh);
        if (operation == "A before C") return moveTopLevelCondition(rule, conditionDrag("A"), conditionDrag("C"), fresh);
        if (operation == "A on itself") return moveTopLevelCondition(rule, conditionDrag("A"), conditionDrag("A"), fresh);
        // A well-formed identifier of the wrong sort: groups are no part of the top-level
        // condition pipeline, so this drag must change nothing.
        if (operation == "group before primary")
            return moveTopLevelCondition(rule, "condition-group:" + zavik::uuidText(id("G1")), primaryConditionIdentifier, fresh);
        if (operation == "duplicate primary") return duplicatePrimaryCondition(rule, fresh);
        if (operation == "duplicate B") return duplicateAdditionalCondition(rule, id("B"), fresh);
        if (operation == "duplicate G1") return duplicateConditionGroup(rule, id("G1"), fresh);
        if (operation == "G1 up") return moveConditionGroup(rule, id("G1"), up);
        if (operation == "G2 down") return moveConditionGroup(rule, id("G2"), down);
        if (operation == "G2 up") return moveConditionGroup(rule, id("G2"), up);
        if (operation == "primary action down") return movePrimaryActionDown(rule, fresh);
        if (operation == "S1 up") return moveActionStep(rule, id("S1"), up, fresh);
        if (operation == "S1 down") return moveActionStep(rule, id("S1"), down, fresh);
        if (operation == "primary action before S2") return moveActionStep(rule, primaryActionIdentifier, stepDrag("S2"), fresh);
        if (operation == "S2 before primary action") return moveActionStep(rule, stepDrag("S2"), primaryActionIdentifier, fresh);
        if (operation == "duplicate primary action") return duplicatePrimaryAction(rule, fresh);
        if (operation == "duplicate S1") return duplicateActionStep(rule, id("S1"), fresh);
        if (operation == "apply edited identifiers") {
            // Text that is no UUID gets a fresh id; a UUID in lower case is still the same id.
            auto pipeline = conditionPipeline(rule, fresh);
            pipeline[1].identifier = QStringLiteral("rule-condition:not-a-uuid");
            pipeline[2].identifier = conditionIdentifierPrefix + zavik::uuidText(id("B")).toLower();
            // Braces make the text malformed here, although QUuid itself can parse them, so C is
            // expected to lose its id.
            pipeline[3].identifier = QStringLiteral("rule-condition:{") + zavik::uuidText(id("C")) + u'}';
            return applyConditionPipeline(rule, pipeline, fresh);
        }
        // The primary is entry 0, so mid(0, 1) drops A, B and C. The groups are not in this
        // pipeline and must survive.
        if (operation == "apply primary only") return applyConditionPipeline(rule, conditionPipeline(rule, fresh).mid(0, 1), fresh);
        // An empty list offers nothing to become the primary condition, so the expected result is
        // the unchanged rule and not a blank one.
        if (operation == "apply nothing") return applyConditionPipeline(rule, {}, fresh);
        if (operation == "apply actions round trip") return applyActionPipeline(rule, actionPipeline(rule), fresh);
        // A row whose name has no branch above stops the run here. qFatal() does not return, so no
        // rule is needed after it.
        qFatal("unknown operation %s", qPrintable(operation));
    }

private Q_SLOTS:
    void init()
    {
        // Must come before the first named() call. It also resets the count, without which a later
        // row's first fresh id would not be N1.
        ids = {};
        rule = OrganizationRule{};
        rule.conditionKind = RuleConditionKind::fileExtension;
        rule.conditionValue = QStringLiteral("p");
        // The primary, A, B and C have four different kinds and C alone is negated, so a move that
        // carried the value but left its kind or negation behind can be noticed.
        rule.additionalConditions = {{ids.named("A"), RuleConditionKind::nameContains, "a", false},
                                     {ids.named("B"), RuleConditionKind::nameEquals, "b", false},
                                     {ids.named("C"), RuleConditionKind::largerThanMB, "c", true}};
        rule.conditionGroups = {{ids.named("G1"), RuleMatchMode::any,
                                 {{ids.named("X"), RuleConditionKind::nameContains, "x", false},
                                  {ids.named("Y"), RuleConditionKind::category, "y", false}}},
                                {ids.named("G2"), RuleMatchMode::all,
                                 {{ids.named("Z"), RuleConditionKind::nameContains, "z", false}}}};
        // The action kind keeps its default, which the test of kinds below expects to be
        // moveToFolder.
        rule.actionValue = QStringLiteral("pa");
        rule.actionSteps = {{ids.named("S1"), RuleActionKind::copyToFolder, "s1"},
                            {ids.named("S2"), RuleActionKind::assignLocalTag, "s2"}};
    }

    void operations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char *operation, const QString &expected) {
            QTest::newRow(operation) << QString::fromLatin1(operation) << expected;
        };
        // The half of the text an operation must leave alone. Condition rows append this one and
        // action rows start with the other, so a stray change there fails the row too.
        const QString actions = QStringLiteral("; G1[x@X y@Y] G2[z@Z]; pa | s1@S1 s2@S2");
        const QString conditions = QStringLiteral("p | a@A b@B !c@C; G1[x@X y@Y] G2[z@Z]; ");
        // The first additional condition moved up trades places with the primary, which has no id of its own.
        row("A up", "a | p@N1 b@B !c@C" + actions);
        row("primary down", "a | p@N1 b@B !c@C" + actions);
        row("B down", "p | a@A !c@C b@B" + actions);
        // C is the last additional condition, so there is no place below it.
        row("C down", untouched);
        row("unknown up", untouched);
        // The pipeline's own primary takes N1; the former primary written back takes N2.
        row("C before primary", "!c | p@N2 a@A b@B" + actions);
        // With p lifted out and put before c the order is a, b, p, c. The front entry a becomes
        // the primary and gives up id A, while p needs an id and gets one.
        row("primary before C", "a | b@B p@N2 !c@C" + actions);
        // The primary stays in front, so the id taken for it while building the pipeline is not
        // stored and no N appears.
        row("A before C", "p | b@B a@A !c@C" + actions);
        row("A on itself", untouched);
        row("group before primary", untouched);
        // The copy lands directly behind the primary, ahead of A, and the original stays primary.
        row("duplicate primary", "p | p@N1 a@A b@B !c@C" + actions);
        row("duplicate B", "p | a@A b@B b@N1 !c@C" + actions);
        // A copied group needs new ids at both levels: N1 for the group first, then N2 and N3 for
        // its conditions in order.
        row("duplicate G1", "p | a@A b@B !c@C; G1[x@X y@Y] N1[x@N2 y@N3] G2[z@Z]; pa | s1@S1 s2@S2");
        // G1 is already first among the groups, and a group does not trade places with the
        // conditions before it.
        row("G1 up", untouched);
        row("G2 down", untouched);
        row("G2 up", "p | a@A b@B !c@C; G2[z@Z] G1[x@X y@Y]; pa | s1@S1 s2@S2");
        row("primary action down", conditions + "s1 | pa@N1 s2@S2");
        row("S1 up", conditions + "s1 | pa@N1 s2@S2");
        row("S1 down", conditions + "pa | s2@S2 s1@S1");
        // The former primary gets N1 here, where the condition drags give N2: actionPipeline()
        // takes no id source, so the first fresh id is made on writing back.
        row("primary action before S2", conditions + "s1 | pa@N1 s2@S2");
        row("S2 before primary action", conditions + "s2 | pa@N1 s1@S1");
        row("duplicate primary action", conditions + "pa | pa@N1 s1@S1 s2@S2");
        row("duplicate S1", conditions + "pa | s1@S1 s1@N1 s2@S2");
        // Building the pipeline uses N1 for the primary. On writing back, A's unreadable text gets
        // N2, B keeps its id and C's braced text gets N3.
        row("apply edited identifiers", "p | a@N2 b@B !c@N3" + actions);
        row("apply primary only", "p | ; G1[x@X y@Y] G2[z@Z]; pa | s1@S1 s2@S2");
        row("apply nothing", untouched);
        row("apply actions round trip", untouched);
    }

    void operations()
    {
        QFETCH(QString, operation);
        QFETCH(QString, expected);
        // Checks the fixture before the operation runs, so a slip in init() or describe() is not
        // mistaken for a wrong result.
        QCOMPARE(describe(rule, ids), untouched);
        const OrganizationRule result = run(operation);
        QCOMPARE(describe(result, ids), expected);
        // Nothing but the pipelines is touched.
        QCOMPARE(result.id, rule.id);
        QCOMPARE(result.name, rule.name);
        QCOMPARE(result.conflictStrategy, rule.conflictStrategy);
    }

    // Covers what describe() does not print: C brings largerThanMB and its negation to the front,
    // and the old primary takes fileExtension, not negated, into the list.
    void aMoveCarriesKindAndNegationWithTheValue()
    {
        const OrganizationRule result = RulePipelines::moveTopLevelCondition(
            rule, conditionDrag("C"), RulePipelines::primaryConditionIdentifier, ids.source());
        QCOMPARE(result.conditionKind, RuleConditionKind::largerThanMB);
        QVERIFY(result.isConditionNegated);
        QCOMPARE(result.additionalConditions.first().kind, RuleConditionKind::fileExtension);
        QVERIFY(!result.additionalConditions.first().isNegated);
        const OrganizationRule actions = RulePipelines::movePrimaryActionDown(rule, ids.source());
        QCOMPARE(actions.actionKind, RuleActionKind::copyToFolder);
        QCOMPARE(actions.actionSteps.first().kind, RuleActionKind::moveToFolder);
    }

    void identifiersAreUpperCaseUuidText()
    {
        const auto conditions = RulePipelines::conditionPipeline(rule, ids.source());
        // The primary plus A, B and C; conditions inside groups are not counted.
        QCOMPARE(conditions.size(), 4);
        QCOMPARE(conditions[0].identifier, QStringLiteral("rule-condition:primary"));
        QCOMPARE(conditions[1].identifier,
                 "rule-condition:" + id("A").toString(QUuid::WithoutBraces).toUpper());
        const auto actions = RulePipelines::actionPipeline(rule);
        QCOMPARE(actions[0].identifier, QStringLiteral("primary-action"));
        QCOMPARE(actions[2].identifier, "action-step:" + id("S2").toString(QUuid::WithoutBraces).toUpper());
        // The primary has no stored id, so two builds never compare equal.
        QVERIFY(conditions != RulePipelines::conditionPipeline(rule, ids.source()));
        // The index counts within additionalConditions from zero, so C is 2 here although it is
        // entry 3 of the pipeline.
        QCOMPARE(RulePipelines::additionalConditionIndex(rule, id("C")), std::optional<qsizetype>(2));
        // A is the id of a condition, so a search among the action steps finds nothing.
        QCOMPARE(RulePipelines::actionStepIndex(rule, id("A")), std::nullopt);
    }
};

// Starts without a GUI application, so no display is needed. The .moc include after it must stay,
// because a Q_OBJECT class defined in a .cpp file needs its generated code compiled in.
QTEST_GUILESS_MAIN(TestRulePipelines)
#include "tst_rule_pipelines.moc"
