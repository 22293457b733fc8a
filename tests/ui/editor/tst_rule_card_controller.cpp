/*
 * Drives the controller of a single rule card against the harness's store, without loading any
 * QML. A table first checks the decision whether a rule's execute button is disabled. One long
 * scenario then edits a rule through the controller, reads the result back from the store and
 * counts the signals of the condition and action models. Its steps build on one another: signal
 * counts add up and row positions follow from earlier edits, so moving or adding a step changes
 * the numbers expected after it.
 */
#include "ui/editor/rule_card_controller.h"
#include "ui/support_view_harness.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Gives three condition rows (the primary "pdf", then "a" and "b") and two action rows (the
// primary and one tag step); the row numbers and counts in the scenario rest on this. The
// identifiers are new on each call, so a test must keep those it needs.
OrganizationRule rule(const QString &name)
{
    OrganizationRule result;
    result.name = name;
    result.conditionValue = QStringLiteral("pdf");
    result.additionalConditions = {RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains, "a", false},
                                   RuleCondition{QUuid::createUuid(), RuleConditionKind::nameContains, "b", false}};
    result.actionValue = QStringLiteral("Documents");
    result.actionSteps = {RuleActionStep{QUuid::createUuid(), RuleActionKind::assignLocalTag, "t"}};
    return result;
}

// Every way the model can tell its views about a change, counted.
struct ModelSpies {
    QSignalSpy reset, changed, moved, inserted, removed;
    explicit ModelSpies(QAbstractItemModel *model)
        : reset(model, &QAbstractItemModel::modelReset), changed(model, &QAbstractItemModel::dataChanged),
          moved(model, &QAbstractItemModel::rowsMoved), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved)
    {
    }
    // Totals since the spies were made, in the order reset, changed, moved, inserted, removed;
    // they are never cleared between steps.
    QList<qsizetype> counts() const
    {
        return {reset.size(), changed.size(), moved.size(), inserted.size(), removed.size()};
    }
};

// The row keys from top to bottom, read from the user role.
QStringList identifiers(const QAbstractItemModel *model)
{
    QStringList result;
    for (int row = 0; row < model->rowCount(); ++row)
        result.append(model->data(model->index(row, 0), Qt::UserRole).toString());
    return result;
}

} // namespace

class TestRuleCardController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void executeDisabled_data()
    {
        QTest::addColumn<bool>("isEnabled");
        QTest::addColumn<int>("stage"); // -1: no session
        QTest::addColumn<bool>("disabled");
        for (const bool isEnabled : {true, false}) {
            // Without a session only the switch decides: on gives false, off gives true.
            QTest::addRow("no session, %s", isEnabled ? "on" : "off") << isEnabled << -1 << !isEnabled;
            for (const RuleExecutionStage stage : zavik::allCases<RuleExecutionStage>()) {
                // Positions 0 to 3 count as running and disable even an enabled rule; from
                // position 4 on, only the switch decides again.
                const bool running = zavik::casePosition(stage) < 4; // preparing to writing logs
                QTest::addRow("%s, %s", qPrintable(zavik::rawValue(stage)), isEnabled ? "on" : "off")
                    << isEnabled << int(zavik::casePosition(stage)) << (!isEnabled || running);
            }
        }
    }

    void executeDisabled()
    {
        QFETCH(bool, isEnabled);
        QFETCH(int, stage);
        // Stays empty for -1, which is how the "no session" rows reach the function.
        std::optional<RuleExecutionSession> session;
        if (stage >= 0) {
            session.emplace();
            session->stage = zavik::allCases<RuleExecutionStage>().at(stage);
        }
        QTEST(RuleCardController::executeDisabledFor(isEnabled, session), "disabled");
    }

    void writesByIdentifierAndNeverResets()
    {
        ViewHarness harness;
        ZavikStore &store = harness.store();
        store.setRules({rule("First"), rule("   "), rule("Third")});
        // A copy taken before any edit, so its identifiers remain at hand while the stored rule
        // changes.
        const OrganizationRule card = store.rules()[1];
        RuleCardController controller;
        controller.setStore(&store);
        controller.setRuleId(zavik::uuidText(card.id));
        store.setAppLanguage(ZavikLanguage::simplifiedChinese);
        QCOMPARE(controller.displayName(), QStringLiteral("未命名规则")); // three spaces are shown as untitled
        QCOMPARE(controller.name(), QStringLiteral("   "));

        // The list changes under the card: it still edits its own rule.
        store.setRules({store.rules()[2], store.rules()[1], store.rules()[0]});
        // Attached after the reordering, so only signals from the edits below are counted.
        // Reversing three rules leaves the card's own at index 1 and puts "Third" at index 0.
        ModelSpies conditions(controller.conditions()), actions(controller.actions());
        controller.setName(QStringLiteral("Renamed"));
        QCOMPARE(store.rules()[1].name, QStringLiteral("Renamed"));
        QCOMPARE(store.rules()[0].name, QStringLiteral("Third"));
        QCOMPARE(conditions.counts(), (QList<qsizetype>{0, 0, 0, 0, 0}));

        // A keystroke in a condition value is one row's change.
        const QString secondCondition = RulePipelines::conditionIdentifier(card.additionalConditions[1].id);
        controller.setConditionValue(secondCondition, QStringLiteral("bc"));
        QCOMPARE(conditions.counts(), (QList<qsizetype>{0, 1, 0, 0, 0}));
        // Row 0 is the primary condition and row 1 is "a", so the second additional condition is
        // row 2.
        QCOMPARE(conditions.changed.first().at(0).toModelIndex().row(), 2);

        // A move is one move; the primary row keeps its key when another condition takes its place.
        controller.moveCondition(secondCondition, 0);
        // The one change is still the keystroke from before; the move itself adds only the third
        // number.
        QCOMPARE(conditions.counts(), (QList<qsizetype>{0, 1, 1, 0, 0}));
        // The moved condition's key went from row 2 to row 1, not to row 0, where the primary key
        // stays.
        QCOMPARE(identifiers(controller.conditions()).at(1), secondCondition);

        controller.duplicateAction(RulePipelines::primaryActionIdentifier);
        QCOMPARE(actions.counts(), (QList<qsizetype>{0, 0, 0, 1, 0}));
        QCOMPARE(controller.actions()->rowCount(), 3);

        // The summary follows the stored rule and the language.
        store.setAppLanguage(ZavikLanguage::english);
        // "2 more" are the additional conditions "a" and "b"; the move and the edits have not
        // changed how many there are.
        QVERIFY2(controller.summary().startsWith(QStringLiteral("When Extension is “pdf”, plus 2 more conditions")),
                 qPrintable(controller.summary()));
        controller.setProjectProtected(false);
        // The controller's property is the reverse of the stored field: protection off means
        // project files are allowed.
        QVERIFY(store.rules()[1].allowsProjectFiles);
        controller.setIsEnabled(false);
        QVERIFY(controller.executeDisabled());

        // A rule that is gone is not written to.
        const QList<OrganizationRule> before = {store.rules()[0], store.rules()[2]};
        // Leaves out index 1, the card's own rule, while the controller still holds its
        // identifier.
        store.setRules(before);
        controller.setName(QStringLiteral("ghost"));
        QCOMPARE(store.rules(), before);
        QVERIFY(!controller.exists());
    }
};

QTEST_MAIN(TestRuleCardController)
#include "tst_rule_card_controller.moc"
