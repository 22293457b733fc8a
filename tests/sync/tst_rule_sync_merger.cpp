/*
 * Pins down how RuleSyncMerger::merge joins local rules, exclusions and their configuration with a
 * remote document. For each identifier the later date wins, a tie goes to the remote side, and a
 * deletion beats an edit of the same moment; order lists are settled by dates of their own. The
 * helpers configuration() and remote() build the two sides, mergeRules runs one table of cases on
 * rules, and mergeExclusions sends several of these decisions through the exclusion fields at
 * once. verifyMergeInvariants then checks what must hold after each of these merges, above all
 * that the returned document agrees with the returned lists and configuration. A last test calls
 * RuleSyncMerger::document directly.
 */
#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_merger.h"
#include "sync/support_sync_values.h"

#include <QTest>

using namespace zavik;
using namespace syncvalues;

// Lets these types serve as test columns, which QTest stores and fetches through QMetaType.
Q_DECLARE_METATYPE(RuleSyncConfiguration)
Q_DECLARE_METATYPE(RuleSyncDocument)
Q_DECLARE_METATYPE(QList<OrganizationRule>)
Q_DECLARE_METATYPE(QList<ExclusionRule>)

namespace {

using DateMap = QMap<QString, QDateTime>;

// The text form under which the configuration's date maps file an identifier.
QString key(int number)
{
    return uuidText(id(number));
}

// The pass's time: later than every date below.
const QDateTime passTime = at(20);

RuleSyncConfiguration configuration(DateMap ruleDates, DateMap tombstones = {},
                                    std::optional<QDateTime> orderDate = std::nullopt)
{
    RuleSyncConfiguration configuration;
    configuration.deviceID = id(98);
    // Keeps the first-merge removal of equal rules out of these tests. Rules made by rule() differ
    // only in identifiers, so local 3 and 5 would otherwise vanish beside remote 2 in the row on
    // new local rules.
    configuration.hasCompletedInitialMerge = true;
    configuration.ruleModifiedAt = std::move(ruleDates);
    configuration.deletedRules = std::move(tombstones);
    // Left empty, it stands for an order that was never dated; the merge then treats it as dated
    // epoch().
    configuration.ruleOrderModifiedAt = orderDate;
    return configuration;
}

// Builds the remote side. Without an order the document lists its records as given. An argument of
// {} also means no order, since it makes an empty optional, so an empty order list comes from
// having no records.
RuleSyncDocument remote(QList<SyncedRuleRecord> records, QList<RuleSyncDeletion> tombstones = {},
                        std::optional<QList<QUuid>> order = std::nullopt, QDateTime orderDate = epoch())
{
    RuleSyncDocument document;
    // Differs from the local device 98, so the invariants can tell that the merged document names
    // the local device as its source.
    document.sourceDeviceID = id(97);
    document.updatedAt = at(19);
    document.ruleOrder = order.value_or(QList<QUuid>());
    if (!order)
        for (const SyncedRuleRecord &record : records)
            document.ruleOrder.append(record.rule.id);
    // Moved only now, because the loop above still reads the identifiers from records.
    document.rules = std::move(records);
    document.deletedRules = std::move(tombstones);
    document.ruleOrderModifiedAt = orderDate;
    document.exclusionOrderModifiedAt = epoch();
    return document;
}

OrganizationRule renamed(int number, const QString &name)
{
    return rule(number, name);
}

// Gives one line of text per rule, so a failed comparison prints names and order in readable form.
// data1 is the first field of the UUID.
QStringList names(const QList<OrganizationRule> &rules)
{
    QStringList list;
    for (const OrganizationRule &rule : rules)
        list.append(QStringLiteral("%1 %2").arg(rule.id.data1).arg(rule.name));
    return list;
}

// What every merge leaves, whatever it merged.
void verifyMergeInvariants(const RuleSyncMergeResult &result, const RuleSyncConfiguration &given)
{
    const RuleSyncConfiguration &merged = result.configuration;
    QVERIFY(merged.hasCompletedInitialMerge);
    // An unset date becomes an invalid QDateTime and fails the comparison, rather than an empty
    // optional being dereferenced.
    QCOMPARE(merged.lastSyncAt.value_or(QDateTime()), passTime);
    // By default a failed QVERIFY returns from this function, so the dereferences further down are
    // reached only when both dates are set.
    QVERIFY(merged.ruleOrderModifiedAt && merged.exclusionOrderModifiedAt);
    // The merge decides nothing about the switch and the device identifier; they pass through as
    // given.
    QCOMPARE(merged.isEnabled, given.isEnabled);
    QCOMPARE(merged.deviceID, given.deviceID);

    const RuleSyncDocument &document = result.document;
    QCOMPARE(document.schemaVersion, qint64(1));
    QCOMPARE(document.updatedAt, passTime);
    QCOMPARE(document.sourceDeviceID, given.deviceID);
    QCOMPARE(document.ruleOrderModifiedAt, *merged.ruleOrderModifiedAt);
    QCOMPARE(document.exclusionOrderModifiedAt, *merged.exclusionOrderModifiedAt);
    // The document describes exactly the merged lists and configuration.
    QCOMPARE(document, RuleSyncMerger::document(result.rules, result.exclusions, merged, passTime));
    // Deletions are sorted by identifier text through the id projection, so their order does not
    // depend on which side or map they came from.
    for (const auto *tombstones : {&document.deletedRules, &document.deletedExclusions})
        QVERIFY(std::ranges::is_sorted(*tombstones, RuleSyncCoding::uuidTextLess, &RuleSyncDeletion::id));
}

} // namespace

class TestRuleSyncMerger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first three columns are the input. The other four are the expected result: the rules in
    // order, their dates, the tombstones and the date of the order.
    void mergeRules_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("local");
        QTest::addColumn<RuleSyncConfiguration>("given");
        QTest::addColumn<RuleSyncDocument>("remote");
        QTest::addColumn<QList<OrganizationRule>>("rules");
        QTest::addColumn<DateMap>("modifiedAt");
        QTest::addColumn<DateMap>("deleted");
        QTest::addColumn<QDateTime>("orderModifiedAt");

        // Both sides hold identifier 1 under different names, so the name in the result tells
        // which side won.
        const QList<OrganizationRule> mine{renamed(1, QStringLiteral("Mine"))};
        const OrganizationRule theirs = renamed(1, QStringLiteral("Theirs"));
        QTest::newRow("equal dates: remote")
            << mine << configuration({{key(1), at(9)}}, {}, at(9)) << remote({{theirs, at(9)}}, {}, std::nullopt, at(9))
            << QList{theirs} << DateMap{{key(1), at(9)}} << DateMap{} << at(9);
        // One second is enough. The order date is at(9) because the remote order is dated epoch()
        // by default.
        QTest::newRow("local a second later")
            << mine << configuration({{key(1), at(9, 0, 1)}}, {}, at(9)) << remote({{theirs, at(9)}}) << mine
            << DateMap{{key(1), at(9, 0, 1)}} << DateMap{} << at(9);
        // A rule without a stamp counts as dated epoch(), so this is again a tie, which the remote
        // side wins.
        QTest::newRow("never stamped here: remote, even from 1970")
            << mine << configuration({}) << remote({{theirs, epoch()}}) << QList{theirs} << DateMap{{key(1), epoch()}}
            << DateMap{} << epoch();

        // Deletion wins the tie at at(9). The rule's entry in modifiedAt goes too, leaving only
        // the tombstone.
        QTest::newRow("modified at its deletion: dropped")
            << mine << configuration({{key(1), at(9)}}) << remote({}, {{id(1), at(9)}}) << QList<OrganizationRule>()
            << DateMap{} << DateMap{{key(1), at(9)}} << epoch();
        // The tombstone stays beside the living rule, so a copy dated at(9) or earlier that turns
        // up later still counts as deleted.
        QTest::newRow("modified a second after its deletion: survives, tombstone kept")
            << mine << configuration({{key(1), at(9, 0, 1)}}) << remote({}, {{id(1), at(9)}}) << mine
            << DateMap{{key(1), at(9, 0, 1)}} << DateMap{{key(1), at(9)}} << epoch();
        QTest::newRow("deleted here, untouched there")
            << QList<OrganizationRule>() << configuration({}, {{key(1), at(10)}}, at(10)) << remote({{theirs, at(9)}})
            << QList<OrganizationRule>() << DateMap{} << DateMap{{key(1), at(10)}} << at(10);
        QTest::newRow("deleted there, untouched here")
            << mine << configuration({{key(1), at(9)}}) << remote({}, {{id(1), at(10)}}, {}, at(10))
            << QList<OrganizationRule>() << DateMap{} << DateMap{{key(1), at(10)}} << at(10);

        // In the rows on order the dates of the rules are equal or exist on one side only, so the
        // sequence comes from the order lists alone.
        const QList<OrganizationRule> oneTwo{rule(1), rule(2)};
        const DateMap bothAtNine{{key(1), at(9)}, {key(2), at(9)}};
        // Lists its records as 2, 1, which becomes its ruleOrder, dated epoch().
        const RuleSyncDocument reversed = remote({{rule(2), at(9)}, {rule(1), at(9)}});
        QTest::newRow("no order date on either side: remote order")
            << oneTwo << configuration(bothAtNine) << reversed << QList{rule(2), rule(1)} << bothAtNine << DateMap{}
            << epoch();
        QTest::newRow("later local order")
            << oneTwo << configuration(bothAtNine, {}, at(9)) << reversed << oneTwo << bothAtNine << DateMap{} << at(9);
        // The remote order 3, 2, 1 is the later one. 3 has a tombstone and no record, so 2, 1
        // remains.
        QTest::newRow("deleted identifier in the winning order is skipped")
            << oneTwo << configuration(bothAtNine)
            << remote({{rule(1), at(9)}, {rule(2), at(9)}}, {{id(3), at(9)}}, QList{id(3), id(2), id(1)}, at(10))
            << QList{rule(2), rule(1)} << bothAtNine << DateMap{{key(3), at(9)}} << at(10);
        // The remote order at(10) beats the local one at(9) although it is empty. Neither rule is
        // listed in it, so the local sequence 2, 1 is lost and identifier text gives 1, 2.
        QTest::newRow("empty winning order: by identifier text")
            << QList{rule(2), rule(1)} << configuration(bothAtNine, {}, at(9)) << remote({}, {}, {}, at(10)) << oneTwo
            << bothAtNine << DateMap{} << at(10);
        // The winning remote order names only 2. Local rules 3 and 5 follow by identifier text,
        // not in their local sequence of 5 before 3.
        QTest::newRow("new local rules last, by identifier text")
            << QList{rule(5), rule(2), rule(3)}
            << configuration({{key(2), at(9)}, {key(3), at(9)}, {key(5), at(9)}}, {}, at(9))
            << remote({{rule(2), at(9)}}, {}, std::nullopt, at(10)) << QList{rule(2), rule(3), rule(5)}
            << DateMap{{key(2), at(9)}, {key(3), at(9)}, {key(5), at(9)}} << DateMap{} << at(10);

        // 7 is dated at(9) here and at(10) there and takes at(10); 6 is dated at(11) here and
        // at(10) there and keeps at(11); 1 and 3 are each known to one side only and are both
        // taken over.
        QTest::newRow("tombstones: union, the later date of each")
            << QList<OrganizationRule>() << configuration({}, {{key(7), at(9)}, {key(3), at(9)}, {key(6), at(11)}})
            << remote({}, {{id(6), at(10)}, {id(1), at(9)}, {id(7), at(10)}}) << QList<OrganizationRule>() << DateMap{}
            << DateMap{{key(1), at(9)}, {key(3), at(9)}, {key(6), at(11)}, {key(7), at(10)}} << epoch();
        QTest::newRow("lower-case keys come back upper-case, others go")
            << QList<OrganizationRule>()
            << configuration({}, {{key(4).toLower(), at(9)}, {QStringLiteral("not an identifier"), at(9)}})
            << remote({}) << QList<OrganizationRule>() << DateMap{} << DateMap{{key(4), at(9)}} << epoch();
        // Both spellings parse to one identifier. The later date sits under the lower-case key, so
        // preferring the exact upper-case key would give at(9) and fail.
        QTest::newRow("two keys of one identifier: the later date")
            << QList<OrganizationRule>() << configuration({}, {{key(4).toLower(), at(10)}, {key(4), at(9)}})
            << remote({}) << QList<OrganizationRule>() << DateMap{} << DateMap{{key(4), at(10)}} << epoch();
        // The winner comes first in the list, so simply letting the last record overwrite the
        // earlier one would fail here. The order list names 1 twice as well, yet the rule comes
        // out once.
        QTest::newRow("remote repeats a record: the later one")
            << QList<OrganizationRule>() << configuration({})
            << remote({{theirs, at(10)}, {renamed(1, QStringLiteral("Older")), at(9)}}) << QList{theirs}
            << DateMap{{key(1), at(10)}} << DateMap{} << epoch();
        // Dates are filed by identifier, so both copies share at(9) and only their position can
        // decide.
        QTest::newRow("local repeats a rule: the first stands")
            << QList{renamed(1, QStringLiteral("First")), renamed(1, QStringLiteral("Second"))}
            << configuration({{key(1), at(9)}}, {}, at(9)) << remote({}) << QList{renamed(1, QStringLiteral("First"))}
            << DateMap{{key(1), at(9)}} << DateMap{} << at(9);
    }

    void mergeRules()
    {
        QFETCH(QList<OrganizationRule>, local);
        QFETCH(RuleSyncConfiguration, given);
        QFETCH(RuleSyncDocument, remote);
        QFETCH(QList<OrganizationRule>, rules);
        QFETCH(DateMap, modifiedAt);
        QFETCH(DateMap, deleted);
        QFETCH(QDateTime, orderModifiedAt);
        const auto result = RuleSyncMerger::merge(local, {}, given, remote, passTime);
        // Compared before the full rules because its failure message is easier to read; the next
        // line then covers the remaining fields.
        QCOMPARE(names(result.rules), names(rules));
        QCOMPARE(result.rules, rules);
        QCOMPARE(result.configuration.ruleModifiedAt, modifiedAt);
        QCOMPARE(result.configuration.deletedRules, deleted);
        QCOMPARE(result.configuration.ruleOrderModifiedAt.value_or(QDateTime()), orderModifiedAt);
        verifyMergeInvariants(result, given);
    }

    // Exclusions take the same steps through their own fields.
    void mergeExclusions()
    {
        RuleSyncConfiguration given = configuration({});
        // Exclusion 5 was edited at at(10), after its deletion at at(9), so it remains and its
        // tombstone stays.
        given.exclusionModifiedAt = {{key(1), at(9)}, {key(2), at(9)}, {key(5), at(10)}};
        given.deletedExclusions = {{key(5), at(9)}};
        // Later than the remote order's at(10), so the local sequence 5, 2, 1 wins and, without 2,
        // gives 5, 1.
        given.exclusionOrderModifiedAt = at(11);
        RuleSyncDocument theirs = remote({});
        // The remote copy of 1 is newer than the local one, at(10) against at(9), and replaces it.
        // Its copy of 2 is older than the local one.
        theirs.exclusions = {{exclusion(1, QStringLiteral("/theirs")), at(10)}, {exclusion(2), at(8)}};
        // Falls on the same moment as the local edit of 2, so the deletion wins and 2 disappears
        // from the list and from the dates.
        theirs.deletedExclusions = {{id(2), at(9)}};
        theirs.exclusionOrder = {id(1), id(2)};
        theirs.exclusionOrderModifiedAt = at(10);
        const auto result =
            RuleSyncMerger::merge({}, {exclusion(5), exclusion(2), exclusion(1)}, given, theirs, passTime);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(result.exclusions, (QList{exclusion(5), exclusion(1, QStringLiteral("/theirs"))}));
        QCOMPARE(result.configuration.exclusionModifiedAt, (DateMap{{key(1), at(10)}, {key(5), at(10)}}));
        QCOMPARE(result.configuration.deletedExclusions, (DateMap{{key(2), at(9)}, {key(5), at(9)}}));
        QCOMPARE(result.configuration.exclusionOrderModifiedAt.value_or(QDateTime()), at(11));
        QVERIFY(result.rules.isEmpty());
        verifyMergeInvariants(result, given);
    }

    void documentFromLocalState()
    {
        // The key of rule 1 is in lower case on purpose, and "x" is not an identifier: the first
        // is not found when the record is dated, the second yields no deletion.
        RuleSyncConfiguration given = configuration({{key(2), at(9)}, {key(1).toLower(), at(9)}},
                                                    {{key(4), at(8)}, {QStringLiteral("x"), at(8)}});
        const RuleSyncDocument document = RuleSyncMerger::document({rule(2), rule(1)}, {exclusion(3)}, given, passTime);
        QCOMPARE(document.schemaVersion, qint64(1));
        QCOMPARE(document.sourceDeviceID, given.deviceID);
        QCOMPARE(document.updatedAt, passTime);
        // Only the exact upper-case key dates a record.
        QCOMPARE(document.rules, (QList<SyncedRuleRecord>{{rule(2), at(9)}, {rule(1), epoch()}}));
        QCOMPARE(document.exclusions, (QList<SyncedExclusionRecord>{{exclusion(3), epoch()}}));
        QCOMPARE(document.deletedRules, (QList<RuleSyncDeletion>{{id(4), at(8)}}));
        // Follows the list as passed in, 2 before 1, without sorting by identifier.
        QCOMPARE(document.ruleOrder, (QList{id(2), id(1)}));
        QCOMPARE(document.exclusionOrder, QList{id(3)});
        // The configuration carries no order date, and a document always needs one, so the unknown
        // date fills in.
        QCOMPARE(document.ruleOrderModifiedAt, epoch());
        QCOMPARE(RuleSyncMerger::unknownModificationDate(), epoch());
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncMerger)
#include "tst_rule_sync_merger.moc"
