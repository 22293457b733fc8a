/*
 * Checks that the first merge of a computer with a shared document drops local rules and
 * exclusions that repeat a remote one in everything but their identifiers. Most tests build a
 * local and a remote document through documentOf, let
 * RuleSyncMerger::removeInitialSemanticDuplicates edit the local one in place, and compare what is
 * left with the identifiers a data row expects. The last test goes through RuleSyncMerger::merge
 * instead, where the configuration's hasCompletedInitialMerge decides whether copies collapse at
 * all. Records and order lists are separate parts of a document, so both are checked after a
 * removal.
 */
#include "sync/rule_sync_initial_duplicates.h"
#include "sync/rule_sync_merger.h"
#include "sync/support_sync_values.h"

#include <QTest>

using namespace zavik;
using namespace syncvalues;

// QTest::addColumn and QFETCH carry values through QMetaType, so the project's own types used as
// test columns are declared to it.
Q_DECLARE_METATYPE(QList<OrganizationRule>)
Q_DECLARE_METATYPE(QList<ExclusionRule>)
Q_DECLARE_METATYPE(ExclusionRule)
Q_DECLARE_METATYPE(OrganizationRule)

namespace {

// Later than the other dates set in this file, at(8) to at(10), so no edit or deletion lies ahead
// of the pass.
const QDateTime passTime = at(20);

RuleSyncConfiguration firstMergeConfiguration()
{
    RuleSyncConfiguration configuration;
    configuration.deviceID = id(98);
    // Identifier 70 belongs to no rule used here. Its tombstone should come through untouched,
    // which shows both an added and a lost entry.
    configuration.deletedRules = {{uuidText(id(70)), at(8)}};
    configuration.ruleOrderModifiedAt = at(9);
    return configuration;
}

// The configuration holds no ruleModifiedAt entry, so each record gets the merger's unknown date.
// That is what marks a rule as unedited here; a test that needs an edited one sets modifiedAt on
// the record afterwards.
RuleSyncDocument documentOf(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions = {})
{
    return RuleSyncMerger::document(rules, exclusions, firstMergeConfiguration(), passTime);
}

// Keeps the list's order, so one comparison covers both which items are left and how they are
// arranged.
template <typename Item> QList<QUuid> ids(const QList<Item> &items)
{
    QList<QUuid> list;
    for (const Item &item : items)
        list.append(item.id);
    return list;
}

} // namespace

class TestRuleSyncInitialDuplicates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives both sides and the identifiers that should remain in the local document, in
    // order. In the rows named "differs", a single field of rule(2) departs from remote rule 1, so
    // keeping the rule can be laid to that field alone.
    void rules_data()
    {
        QTest::addColumn<QList<OrganizationRule>>("local");
        QTest::addColumn<QList<OrganizationRule>>("remote");
        QTest::addColumn<QList<QUuid>>("kept");
        const QList<OrganizationRule> remote{rule(1)};

        QTest::newRow("identifiers only differ, nested ones too") << QList{rule(2)} << remote << QList<QUuid>();
        // A match does not use up the remote rule: 2 and 3 both equal rule 1, and both go.
        QTest::newRow("two local copies of one remote rule") << QList{rule(2), rule(3)} << remote << QList<QUuid>();
        QTest::newRow("others keep their order")
            << QList{rule(5, QStringLiteral("Own")), rule(2), rule(6, QStringLiteral("Also own"))} << remote
            << QList{id(5), id(6)};

        QTest::newRow("name differs") << QList{rule(2, QStringLiteral("Invoices 2"))} << remote << QList{id(2)};
        // Reset to rule(2) before each further change, so differences do not pile up from row to
        // row.
        OrganizationRule changed = rule(2);
        changed.isEnabled = false;
        QTest::newRow("enabled differs") << QList{changed} << remote << QList{id(2)};
        changed = rule(2);
        changed.isPinnedToMenuBar = true;
        QTest::newRow("pinned differs") << QList{changed} << remote << QList{id(2)};
        changed = rule(2);
        // Reversing makes a difference only because rule() supplies several conditions; with fewer
        // than two the rule would still equal the remote one and be dropped.
        std::ranges::reverse(changed.additionalConditions);
        QTest::newRow("condition order differs") << QList{changed} << remote << QList{id(2)};
        changed = rule(2);
        // first() needs rule() to supply at least one exclusion. The change sits in a nested item,
        // so this row fails if the comparison stops at the rule's own fields.
        changed.exclusions.first().value = QStringLiteral("TMP");
        QTest::newRow("own exclusion differs") << QList{changed} << remote << QList{id(2)};

        // Equal in content to remote rule 1, but remote rule 2 has its identifier: the merge decides.
        QTest::newRow("identifier the remote side holds")
            << QList{rule(2)} << QList{rule(1), rule(2, QStringLiteral("Receipts"))} << QList{id(2)};
    }

    void rules()
    {
        QFETCH(QList<OrganizationRule>, local);
        QFETCH(QList<OrganizationRule>, remote);
        QFETCH(QList<QUuid>, kept);
        RuleSyncDocument document = documentOf(local);
        // Copied before the call, which edits document in place, to have the former state for the
        // last comparison.
        const RuleSyncDocument untouched = document;
        RuleSyncMerger::removeInitialSemanticDuplicates(document, documentOf(remote));
        QList<QUuid> remaining;
        for (const SyncedRuleRecord &record : document.rules)
            remaining.append(record.rule.id);
        QCOMPARE(remaining, kept);
        // The order list has to lose the same identifiers as the records, or it would name rules
        // the document no longer holds.
        QCOMPARE(document.ruleOrder, kept);
        // Only the records and orders change: no tombstone for a removed copy.
        RuleSyncDocument rest = document;
        // Putting back the two lists that may change lets one equality check cover every other
        // field, deletedRules with its single entry for 70 among them.
        rest.rules = untouched.rules;
        rest.ruleOrder = untouched.ruleOrder;
        QCOMPARE(rest, untouched);
    }

    // A starter rule this computer made and nobody changed goes when the shared one differs from it only in
    // its switch; once edited here (dated), it is the user's variant and stays.
    void untouchedStarters_data()
    {
        QTest::addColumn<OrganizationRule>("local");
        QTest::addColumn<bool>("editedHere");
        QTest::addColumn<OrganizationRule>("remote");
        QTest::addColumn<bool>("kept");
        // Both sides take the third starter rule, so at(2) needs three of them in each language
        // used. The fixed identifiers make the two copies differ there and allow the expected
        // order to be written down.
        const auto archives = [](ZavikLanguage language, int number) {
            OrganizationRule rule = OrganizationRule::starterRules(language).at(2);
            rule.id = id(number);
            return rule;
        };
        const OrganizationRule local = archives(ZavikLanguage::english, 2);
        // The rows count on this starter being switched on as made, so that off differs from local
        // in the switch and nothing else.
        OrganizationRule off = archives(ZavikLanguage::english, 1);
        off.isEnabled = false;

        QTest::newRow("untouched, switched off there") << local << false << off << false;
        QTest::newRow("switched off and on again here") << local << true << off << true;
        // Built on off, so this one differs in two fields. One difference beyond the switch is
        // enough to keep the local rule.
        OrganizationRule changed = off;
        changed.name = QStringLiteral("Archives");
        QTest::newRow("untouched, switched off and renamed there") << local << false << changed << true;
        changed = archives(ZavikLanguage::english, 1);
        changed.isPinnedToMenuBar = true;
        QTest::newRow("untouched, pinned there") << local << false << changed << true;
        // Starter rules are made per language, so an untouched one must be recognised when it was
        // not made in English too.
        changed = archives(ZavikLanguage::german, 1);
        changed.isEnabled = false;
        QTest::newRow("untouched, made in German, switched off there")
            << archives(ZavikLanguage::german, 2) << false << changed << false;
    }

    void untouchedStarters()
    {
        QFETCH(OrganizationRule, local);
        QFETCH(bool, editedHere);
        QFETCH(OrganizationRule, remote);
        QFETCH(bool, kept);
        // Matches no remote rule in any row, so it remains each time and shows that only the
        // starter is affected.
        const OrganizationRule own = rule(5, QStringLiteral("Own"));
        RuleSyncDocument document = documentOf({own, local});
        // The starter was passed second, so last() is its record. Replacing the unknown date with
        // at(10) is all that tells an edited starter from an untouched one here.
        if (editedHere) document.rules.last().modifiedAt = at(10);
        RuleSyncMerger::removeInitialSemanticDuplicates(document, documentOf({remote}));
        const QList<QUuid> expected = kept ? QList{own.id, local.id} : QList{own.id};
        QCOMPARE(document.ruleOrder, expected);
        QCOMPARE(document.rules.size(), expected.size());
    }

    void exclusions_data()
    {
        QTest::addColumn<ExclusionRule>("local");
        QTest::addColumn<bool>("kept");
        QTest::newRow("identifier only differs") << exclusion(2, QStringLiteral("/srv/a")) << false;
        // Paths that differ only in letter case count as different exclusions.
        QTest::newRow("letter case differs") << exclusion(2, QStringLiteral("/srv/A")) << true;
        QTest::newRow("enabled differs") << exclusion(2, QStringLiteral("/srv/a"), ExclusionKind::folderPath, false)
                                         << true;
        QTest::newRow("kind differs") << exclusion(2, QStringLiteral("/srv/a"), ExclusionKind::nameContains) << true;
        // Shares identifier 1 with the remote exclusion, so the ordinary merge pairs the two and
        // this step leaves it alone.
        QTest::newRow("identifier the remote side holds") << exclusion(1, QStringLiteral("/srv/a")) << true;
    }

    void exclusions()
    {
        QFETCH(ExclusionRule, local);
        QFETCH(bool, kept);
        // Exclusion 5 has no counterpart on the other side and must remain in each row, behind
        // local when that is kept.
        RuleSyncDocument document = documentOf({}, {local, exclusion(5, QStringLiteral("/own"))});
        RuleSyncMerger::removeInitialSemanticDuplicates(
            document, documentOf({}, {exclusion(1, QStringLiteral("/srv/a")), exclusion(3, QStringLiteral("/b"))}));
        const QList<QUuid> expected = kept ? QList{local.id, id(5)} : QList{id(5)};
        QCOMPARE(document.exclusionOrder, expected);
        QCOMPARE(document.exclusions.size(), expected.size());
    }

    // Through the merge: the copy goes without a trace on the first merge, and stays on every later one.
    void onlyTheFirstMergeCollapses_data()
    {
        QTest::addColumn<bool>("hasCompletedInitialMerge");
        QTest::addColumn<QList<QUuid>>("rules");
        QTest::addColumn<QList<QUuid>>("exclusions");
        // Rule 2 repeats remote rule 1 and exclusion 4 repeats remote exclusion 3, so the first
        // merge leaves 1 and 3 alone. A later merge keeps all four, the remote ones in front.
        QTest::newRow("first merge") << false << QList{id(1)} << QList{id(3)};
        QTest::newRow("later merge") << true << QList{id(1), id(2)} << QList{id(3), id(4)};
    }

    void onlyTheFirstMergeCollapses()
    {
        QFETCH(bool, hasCompletedInitialMerge);
        QFETCH(QList<QUuid>, rules);
        QFETCH(QList<QUuid>, exclusions);
        RuleSyncConfiguration configuration = firstMergeConfiguration();
        configuration.hasCompletedInitialMerge = hasCompletedInitialMerge;
        configuration.ruleModifiedAt = {{uuidText(id(2)), at(10)}}; // newer than the remote rule: no matter
        RuleSyncDocument remote = documentOf({rule(1)}, {exclusion(3)});
        remote.rules.first().modifiedAt = at(9);
        // Equals the local order date from firstMergeConfiguration. The later merge expects 1
        // before 2, so a tie goes to the remote order, with the rule it does not list added
        // behind.
        remote.ruleOrderModifiedAt = at(9);
        const auto result = RuleSyncMerger::merge({rule(2)}, {exclusion(4)}, configuration, remote, passTime);
        QCOMPARE(ids(result.rules), rules);
        QCOMPARE(ids(result.exclusions), exclusions);
        // One date for each remaining rule: on the first merge the at(10) stamp of rule 2 has to
        // go together with the rule.
        QCOMPARE(result.configuration.ruleModifiedAt.keys().size(), rules.size());
        // Only the entry for 70 may be there. A tombstone for rule 2 would record a deletion that
        // nobody made.
        QCOMPARE(result.configuration.deletedRules.keys(), QStringList{uuidText(id(70))});
        QVERIFY(result.configuration.deletedExclusions.isEmpty());
        // Set after either merge, so copies made from then on are kept.
        QVERIFY(result.configuration.hasCompletedInitialMerge);
    }
};

// Runs without a GUI application object. The .moc include below is needed because the Q_OBJECT
// class is defined in a source file rather than a header.
QTEST_GUILESS_MAIN(TestRuleSyncInitialDuplicates)
#include "tst_rule_sync_initial_duplicates.moc"
