/*
 * Checks how a sync configuration tracks local edits through dates of change and tombstones for
 * deleted items. recordLocalChanges compares the lists before and after an edit and stamps what
 * differs, while ensureMetadata sees only the current lists and fills in dates that are missing.
 * Cases start from known() or an empty configuration and compare the whole result, so entries that
 * should stay untouched are checked too. Fixed ids and times keep the expected values exact.
 */
#include "model/rule_sync_configuration.h"

#include <QTest>

using namespace zavik;

// Test columns carry their values through Qt's metatype system, which these declarations serve.
// The macro specializes a Qt template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(RuleSyncConfiguration)
Q_DECLARE_METATYPE(QList<OrganizationRule>)
Q_DECLARE_METATYPE(QList<ExclusionRule>)

namespace {

// Gives the same id for the same number: 9 becomes 00000009-0000-4000-a000-000000000000. Numbers
// must be non-negative and have at most eight digits, or the text is no longer a valid UUID.
QUuid id(int number)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-a000-000000000000").arg(number, 8, 10, QLatin1Char('0')));
}

// The configuration's maps use the upper-case text of an id as key. The letter in the fourth group
// makes key(n) and key(n).toLower() different strings, which the lower-case cases depend on.
QString key(int number)
{
    return uuidText(id(number));
}

QDateTime at(int hour, int minute = 0, int second = 0, int millisecond = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

// The stamp of the cases below, with a fraction the configuration must keep.
const QDateTime stamp = at(12, 0, 0, 700);

// Two calls with the same number must give equal rules, because the cases build the previous and
// current lists separately and expect no change between them.
OrganizationRule rule(int number)
{
    OrganizationRule rule;
    rule.id = id(number);
    rule.name = QStringLiteral("Rule %1").arg(number);
    return rule;
}

// Keeps the given order and any repeats, both of which matter when the sequence is compared.
QList<OrganizationRule> rules(std::initializer_list<int> numbers)
{
    QList<OrganizationRule> list;
    for (int number : numbers)
        list.append(rule(number));
    return list;
}

// The value can be replaced while the id stays the same, which makes an edited exclusion rather
// than a new one.
ExclusionRule exclusion(int number, const QString &value = QStringLiteral("/home/user/Private"))
{
    return ExclusionRule{id(number), true, ExclusionKind::folderPath, value};
}

// A configuration that already knows rules 1 and 2 and exclusion 5, with an old tombstone for rule 9.
RuleSyncConfiguration known()
{
    RuleSyncConfiguration configuration;
    configuration.deviceID = id(99);
    configuration.ruleModifiedAt = {{key(1), at(8)}, {key(2), at(8)}};
    configuration.exclusionModifiedAt = {{key(5), at(8)}};
    configuration.deletedRules = {{key(9), at(7)}};
    // Only the rule order gets a date. exclusionOrderModifiedAt stays at its default, so the
    // ensureMetadata cases can see it being filled in.
    configuration.ruleOrderModifiedAt = at(8);
    return configuration;
}

} // namespace

class TestRuleSyncChangeTracking : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each expected configuration starts as a copy of the initial one and then gets only the
    // differences the edit should cause.
    void recordLocalChanges_data()
    {
        QTest::addColumn<RuleSyncConfiguration>("before");
        QTest::addColumn<QList<OrganizationRule>>("previousRules");
        QTest::addColumn<QList<OrganizationRule>>("currentRules");
        QTest::addColumn<QList<ExclusionRule>>("previousExclusions");
        QTest::addColumn<QList<ExclusionRule>>("currentExclusions");
        QTest::addColumn<RuleSyncConfiguration>("after");

        RuleSyncConfiguration empty;
        empty.deviceID = id(99);
        QTest::newRow("both empty") << empty << QList<OrganizationRule>() << QList<OrganizationRule>()
                                    << QList<ExclusionRule>() << QList<ExclusionRule>() << empty;

        RuleSyncConfiguration after = empty;
        // Adding rules stamps each new rule and also the order, because the sequence of ids has
        // changed.
        after.ruleModifiedAt = {{key(1), stamp}, {key(2), stamp}, {key(3), stamp}};
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("three added") << empty << QList<OrganizationRule>() << rules({1, 2, 3}) << QList<ExclusionRule>()
                                     << QList<ExclusionRule>() << after;

        QList<OrganizationRule> current = rules({1, 2});
        current[1].isEnabled = false;
        after = known();
        // An edit in place moves the date of that rule alone. The order date stays at 8:00, since
        // the ids and their sequence are the same.
        after.ruleModifiedAt[key(2)] = stamp;
        QTest::newRow("enabled flipped") << known() << rules({1, 2}) << current << QList<ExclusionRule>()
                                         << QList<ExclusionRule>() << after;
        current = rules({1, 2});
        current[0].isPinnedToMenuBar = true;
        after = known();
        after.ruleModifiedAt[key(1)] = stamp;
        QTest::newRow("pinned flipped") << known() << rules({1, 2}) << current << QList<ExclusionRule>()
                                        << QList<ExclusionRule>() << after;

        after = known();
        // Swapping two rules changes no rule, so their own dates stay and only the order is
        // stamped.
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("swapped") << known() << rules({1, 2}) << rules({2, 1}) << QList<ExclusionRule>()
                                 << QList<ExclusionRule>() << after;

        after = known();
        // Deleting moves the id from the dates to the tombstones, so it is not in both maps, and
        // the shorter sequence stamps the order as well.
        after.ruleModifiedAt.remove(key(2));
        after.deletedRules[key(2)] = stamp;
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("deleted") << known() << rules({1, 2}) << rules({1}) << QList<ExclusionRule>()
                                 << QList<ExclusionRule>() << after;

        after = known();
        // A rule that comes back gets a new date and loses its tombstone, or it would count as
        // present and deleted at once.
        after.ruleModifiedAt[key(9)] = stamp;
        after.deletedRules.clear();
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("re-added") << known() << rules({1, 2}) << rules({1, 2, 9}) << QList<ExclusionRule>()
                                  << QList<ExclusionRule>() << after;

        // The old tombstone must also go when its key is in lower case. The expected result is the
        // one from the row above, so after must not be reassigned in between.
        RuleSyncConfiguration lowerCase = known();
        lowerCase.deletedRules = {{key(9).toLower(), at(7)}};
        QTest::newRow("re-added over a lower-case tombstone")
            << lowerCase << rules({1, 2}) << rules({1, 2, 9}) << QList<ExclusionRule>() << QList<ExclusionRule>()
            << after;

        // Rule 9 is in the previous list although its tombstone dates from 7:00. Deleting it again
        // moves the tombstone to the new stamp.
        after = known();
        after.deletedRules[key(9)] = stamp;
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("older tombstone overwritten") << known() << rules({1, 2, 9}) << rules({1, 2})
                                                     << QList<ExclusionRule>() << QList<ExclusionRule>() << after;

        after = known();
        // Exclusion values are compared by exact letter case, so Private and private are different
        // paths and the entry is stamped.
        after.exclusionModifiedAt[key(5)] = stamp;
        QTest::newRow("exclusion value changed in letter case only")
            << known() << rules({1, 2}) << rules({1, 2}) << QList<ExclusionRule>{exclusion(5)}
            << QList<ExclusionRule>{exclusion(5, QStringLiteral("/home/user/private"))} << after;

        after = known();
        after.exclusionModifiedAt.remove(key(5));
        after.deletedExclusions[key(5)] = stamp;
        after.exclusionOrderModifiedAt = stamp;
        QTest::newRow("exclusion deleted") << known() << rules({1, 2}) << rules({1, 2})
                                           << QList<ExclusionRule>{exclusion(5)} << QList<ExclusionRule>() << after;

        // The first occurrence stands for a repeated identifier; the repeat itself changes the sequence.
        current = rules({1, 2, 2});
        // The list is 1, 2, 2 with a new name on the last entry only. The first rule 2 is
        // unchanged, so no rule is stamped, but three ids against two still changes the order.
        current[2].name = QStringLiteral("Changed");
        after = known();
        after.ruleOrderModifiedAt = stamp;
        QTest::newRow("repeated in the current list")
            << known() << rules({1, 2}) << current << QList<ExclusionRule>() << QList<ExclusionRule>() << after;
        // Dropping the repeat leaves no tombstone, because id 2 is still in the current list. The
        // expected result is therefore the same as above.
        QTest::newRow("repeated in the previous list")
            << known() << current << rules({1, 2}) << QList<ExclusionRule>() << QList<ExclusionRule>() << after;
    }

    void recordLocalChanges()
    {
        QFETCH(RuleSyncConfiguration, before);
        QFETCH(QList<OrganizationRule>, previousRules);
        QFETCH(QList<OrganizationRule>, currentRules);
        QFETCH(QList<ExclusionRule>, previousExclusions);
        QFETCH(QList<ExclusionRule>, currentExclusions);
        QFETCH(RuleSyncConfiguration, after);
        RuleSyncConfiguration configuration = before;
        configuration.recordLocalChanges(previousRules, currentRules, previousExclusions, currentExclusions, stamp);
        // The maps are compared one by one first, because a failed comparison ends the test and so
        // tells which map is wrong.
        QCOMPARE(configuration.ruleModifiedAt, after.ruleModifiedAt);
        QCOMPARE(configuration.deletedRules, after.deletedRules);
        QCOMPARE(configuration.exclusionModifiedAt, after.exclusionModifiedAt);
        QCOMPARE(configuration.deletedExclusions, after.deletedExclusions);
        QCOMPARE(configuration, after); // the order dates, flags, device and last sync too
    }

    // Only the two states passed in are compared, so an edit that was undone in between leaves
    // every date as it was.
    void editedAndEditedBackIsNoChange()
    {
        RuleSyncConfiguration configuration = known();
        configuration.recordLocalChanges(rules({1, 2}), rules({1, 2}), {exclusion(5)}, {exclusion(5)}, stamp);
        QCOMPARE(configuration, known());
    }

    // In memory the date keeps its 700 milliseconds. The stored form has whole seconds and cuts
    // the rest off: 12:00:00.700 comes back as 12:00:00, where rounding would give 12:00:01.
    void stampKeepsItsFractionUntilStored()
    {
        RuleSyncConfiguration configuration = known();
        configuration.recordLocalChanges(rules({1, 2}), rules({1, 2, 3}), {}, {}, stamp);
        QCOMPARE(configuration.ruleModifiedAt.value(key(3)), stamp);
        const auto stored =
            decodeRecord<RuleSyncConfiguration>(encodeRecord(configuration), QStringLiteral("RuleSyncConfiguration"));
        QVERIFY(stored);
        QCOMPARE(stored->ruleModifiedAt.value(key(3)), at(12));
        QCOMPARE(stored->ruleOrderModifiedAt, at(12));
    }

    void ensureMetadataAddsOnly_data()
    {
        QTest::addColumn<RuleSyncConfiguration>("before");
        QTest::addColumn<RuleSyncConfiguration>("after");
        RuleSyncConfiguration after = known();
        // Rule 3 and exclusion 6 have no dates yet and get the stamp, as does the unset exclusion
        // order. The rule order keeps its 8:00 although the list passed in differs from the known
        // rules.
        after.ruleModifiedAt[key(3)] = stamp;
        after.exclusionModifiedAt[key(6)] = stamp;
        after.exclusionOrderModifiedAt = stamp;
        QTest::newRow("missing entries and order date") << known() << after;
        // A second run over its own result must change nothing.
        QTest::newRow("everything known already") << after << after;
        RuleSyncConfiguration lowerCase = after;
        lowerCase.ruleModifiedAt.remove(key(3));
        // A date under a lower-case key counts as known, so no second, upper-case entry appears
        // and the older 6:00 stays.
        lowerCase.ruleModifiedAt[key(3).toLower()] = at(6);
        QTest::newRow("known under a lower-case key") << lowerCase << lowerCase;
    }

    void ensureMetadataAddsOnly()
    {
        QFETCH(RuleSyncConfiguration, before);
        QFETCH(RuleSyncConfiguration, after);
        RuleSyncConfiguration configuration = before;
        // Rule 2 is not listed: its entry stays all the same.
        configuration.ensureMetadata(rules({1, 3}), {exclusion(5), exclusion(6)}, stamp);
        QCOMPARE(configuration, after);
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncChangeTracking)
#include "tst_rule_sync_change_tracking.moc"
