/*
 * Plays two devices that edit rule and exclusion lists apart and exchange one shared document,
 * then checks that passes in turn leave both with equal state. A test changes a device's lists
 * directly and calls `edited`, which moves the clock and has `save` turn the difference into dates
 * and tombstones. `pass` then merges that with the shared document. The clock moves only when the
 * script says so, which fixes which of two edits is the later one. What one device learns of the
 * other has been through encoding and decoding.
 */
#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_merger.h"
#include "sync/support_sync_values.h"

#include <QRandomGenerator>
#include <QTest>

using namespace zavik;
using namespace syncvalues;

namespace {

// One device: its lists and configuration, and what it last recorded for sync, as the store holds them.
struct Device {
    QList<OrganizationRule> rules;
    QList<ExclusionRule> exclusions;
    RuleSyncConfiguration configuration;
    // The lists as last recorded or merged, the baseline `save` compares with. After a merge,
    // lists and baseline must change together, or the other device's changes would count as edits
    // made here.
    QList<OrganizationRule> observedRules;
    QList<ExclusionRule> observedExclusions;

    // A state save after an edit.
    void save(const QDateTime &now)
    {
        if (rules == observedRules && exclusions == observedExclusions) return;
        // Needs the old lists as well as the new, so it has to run before the baseline is
        // overwritten below. The date is cut to whole seconds because the written form holds no
        // fraction: an edit at 9:00:14.250 is recorded as 9:00:14 and reads back equal.
        configuration.recordLocalChanges(observedRules, rules, observedExclusions, exclusions,
                                         RuleSyncCoding::wholeSeconds(now));
        observedRules = rules;
        observedExclusions = exclusions;
    }

    // A relaunch: the configuration as the state file gives it back.
    void relaunch()
    {
        // Only the configuration is written and read back; the lists stay as they are. A date or
        // tombstone lost in encoding could then show up as a difference in the next pass.
        configuration = *decodeRecord<RuleSyncConfiguration>(encodeRecord(configuration), QStringLiteral("c"));
    }
};

// Two devices sharing one document in its written form, on a clock the script moves.
struct TwoDevices {
    Device a;
    Device b;
    std::optional<QByteArray> shared;
    int writes = 0;
    QDateTime clock = at(9, 0, 0, 250); // never on a whole second, as a real clock

    TwoDevices()
    {
        a.configuration.deviceID = id(901);
        b.configuration.deviceID = id(902);
    }

    void tick(int seconds = 1) { clock = clock.addSecs(seconds); }

    // The pass: merge with the shared document or upload the first one, apply what changed here, and
    // write only what differs in content.
    void pass(Device &device)
    {
        tick();
        device.save(clock);
        const QDateTime now = RuleSyncCoding::wholeSeconds(clock);
        std::optional<RuleSyncDocument> remote;
        if (shared) {
            auto read = decodeRecord<RuleSyncDocument>(*shared, QStringLiteral("RuleSyncDocument"));
            QVERIFY(read);
            remote = std::move(*read);
        }
        RuleSyncDocument toWrite;
        if (remote) {
            RuleSyncMergeResult merged =
                RuleSyncMerger::merge(device.rules, device.exclusions, device.configuration, *remote, now);
            // The merge may move the sync time alone. With that field set back, such a pass counts
            // as no change and the device keeps its old configuration, time included.
            RuleSyncConfiguration withoutSyncTime = merged.configuration;
            withoutSyncTime.lastSyncAt = device.configuration.lastSyncAt;
            if (merged.rules != device.rules || merged.exclusions != device.exclusions ||
                withoutSyncTime != device.configuration) {
                device.rules = device.observedRules = merged.rules;
                device.exclusions = device.observedExclusions = merged.exclusions;
                device.configuration = merged.configuration;
            }
            toWrite = std::move(merged.document);
        } else {
            device.configuration.ensureMetadata(device.rules, device.exclusions, now);
            device.configuration.hasCompletedInitialMerge = true;
            device.configuration.lastSyncAt = now;
            toWrite = RuleSyncMerger::document(device.rules, device.exclusions, device.configuration, now);
        }
        // `hasSameContent` looks past the writer and the update time. Were those compared, each
        // pass would differ from the one before and the two devices would rewrite the document
        // without end.
        if (remote && remote->hasSameContent(toWrite)) return;
        shared = jsonBytes(toWrite.toJson());
        ++writes;
    }

    // A, B, A leave both with the same lists, orders and dates, after which neither replaces anything.
    void verifyConverges()
    {
        // The first pass publishes A's state, the second merges it into B and publishes the
        // result, the third brings B's share back to A.
        pass(a);
        pass(b);
        pass(a);
        QCOMPARE(a.rules, b.rules);
        QCOMPARE(a.exclusions, b.exclusions);
        // Dates and tombstones are compared one by one because the configurations as a whole
        // differ, in the device identifier at least.
        QCOMPARE(a.configuration.ruleModifiedAt, b.configuration.ruleModifiedAt);
        QCOMPARE(a.configuration.exclusionModifiedAt, b.configuration.exclusionModifiedAt);
        QCOMPARE(a.configuration.deletedRules, b.configuration.deletedRules);
        QCOMPARE(a.configuration.deletedExclusions, b.configuration.deletedExclusions);
        QCOMPARE(a.configuration.ruleOrderModifiedAt, b.configuration.ruleOrderModifiedAt);
        QCOMPARE(a.configuration.exclusionOrderModifiedAt, b.configuration.exclusionOrderModifiedAt);

        const int writesBefore = writes;
        const Device aBefore = a;
        const Device bBefore = b;
        a.relaunch();
        pass(a);
        pass(b);
        QCOMPARE(writes, writesBefore);
        QCOMPARE(a.rules, aBefore.rules);
        QCOMPARE(b.rules, bBefore.rules);
        QCOMPARE(a.exclusions, aBefore.exclusions);
        QCOMPARE(b.configuration.ruleModifiedAt, bBefore.configuration.ruleModifiedAt);
    }

    // Both devices start from one synced rule list and exclusion list.
    void share(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions = {})
    {
        a.rules = rules;
        a.exclusions = exclusions;
        edited(a);
        pass(a);
        pass(b);
        // With the three one-second ticks before it, the clock now stands at 9:00:13.250, so a
        // test's first edit is dated 9:00:14, well after the shared dates.
        tick(10);
    }

    // Call it after changing a device's lists. The tick gives two edits in a row different whole
    // seconds; with equal dates neither would be the later one.
    void edited(Device &device)
    {
        tick();
        device.save(clock);
    }
};

// The pointer goes into the device's own list and holds until that list next changes; null means
// the device has no such rule.
OrganizationRule *find(Device &device, const QUuid &ruleID)
{
    const auto it = std::ranges::find(device.rules, ruleID, &OrganizationRule::id);
    return it == device.rules.end() ? nullptr : &*it;
}

// One random edit of `device`'s lists; new identifiers count up from `nextNumber`.
void randomEdit(Device &device, QRandomGenerator &random, int &nextNumber)
{
    const auto pick = [&random](qsizetype size) { return qsizetype(random.bounded(int(size))); };
    switch (random.bounded(8)) {
    case 0: {
        const int number = nextNumber++;
        device.rules.insert(pick(device.rules.size() + 1), rule(number, QStringLiteral("Rule %1").arg(number)));
        break;
    }
    case 1:
        if (!device.rules.isEmpty()) device.rules[pick(device.rules.size())].name += QLatin1Char('+');
        break;
    case 2:
        if (!device.rules.isEmpty()) {
            OrganizationRule &edited = device.rules[pick(device.rules.size())];
            edited.isEnabled = !edited.isEnabled;
        }
        break;
    case 3:
        if (!device.rules.isEmpty()) device.rules.removeAt(pick(device.rules.size()));
        break;
    case 4:
        if (device.rules.size() > 1) device.rules.move(pick(device.rules.size()), pick(device.rules.size()));
        break;
    case 5:
        // Just five paths, /srv/0 to /srv/4, with a fresh identifier each time, so both devices
        // can come to hold the same path under different identifiers.
        device.exclusions.append(exclusion(nextNumber++, QStringLiteral("/srv/%1").arg(random.bounded(5))));
        break;
    case 6:
        if (!device.exclusions.isEmpty()) {
            ExclusionRule &edited = device.exclusions[pick(device.exclusions.size())];
            edited.value = edited.value.isUpper() ? edited.value.toLower() : edited.value.toUpper();
        }
        break;
    case 7:
        if (!device.exclusions.isEmpty()) device.exclusions.removeAt(pick(device.exclusions.size()));
        break;
    }
}

} // namespace

class TestRuleSyncConvergence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothEditOneRule()
    {
        TwoDevices devices;
        devices.share({rule(1)});
        find(devices.a, id(1))->name = QStringLiteral("From A");
        devices.edited(devices.a);
        // A's edit is dated 9:00:14 and B's, after three seconds and its own tick, 9:00:18, so B's
        // name must win.
        devices.tick(3);
        find(devices.b, id(1))->name = QStringLiteral("From B");
        devices.edited(devices.b);
        devices.verifyConverges();
        QCOMPARE(devices.a.rules.first().name, QStringLiteral("From B"));
    }

    void deletionAgainstAnEdit_data()
    {
        QTest::addColumn<bool>("editAfterDeletion");
        QTest::newRow("B edits after A deleted") << true;
        QTest::newRow("A deletes after B edited") << false;
    }

    void deletionAgainstAnEdit()
    {
        QFETCH(bool, editAfterDeletion);
        TwoDevices devices;
        devices.share({rule(1), rule(2, QStringLiteral("Receipts"))});
        const auto deleteOnA = [&devices] {
            devices.a.rules.removeFirst();
            devices.edited(devices.a);
        };
        const auto editOnB = [&devices] {
            find(devices.b, id(1))->isEnabled = false;
            devices.edited(devices.b);
        };
        if (editAfterDeletion) {
            deleteOnA();
            editOnB();
        } else {
            editOnB();
            deleteOnA();
        }
        devices.verifyConverges();
        // One check for both rows: an edit at 9:00:15 beats a deletion at 9:00:14 and brings the
        // rule back on A, while a deletion later than the edit removes it.
        QCOMPARE(find(devices.a, id(1)) != nullptr, editAfterDeletion);
        QVERIFY(devices.a.configuration.deletedRules.contains(uuidText(id(1)))); // the tombstone stays either way
    }

    void bothReorder()
    {
        TwoDevices devices;
        devices.share({rule(1), rule(2, QStringLiteral("Two")), rule(3, QStringLiteral("Three"))});
        // A turns 1, 2, 3 into 2, 3, 1 and B, a second later, into 3, 1, 2.
        devices.a.rules.move(0, 2);
        devices.edited(devices.a);
        devices.b.rules.move(2, 0);
        devices.edited(devices.b);
        devices.verifyConverges();
        QCOMPARE(devices.a.rules.first().id, id(3)); // B's order, the later one
    }

    void bothCreateEqualRulesBeforeTheFirstMerge()
    {
        TwoDevices devices;
        devices.a.rules = {rule(1)};
        devices.a.exclusions = {exclusion(3)};
        devices.edited(devices.a);
        // Rule 2 equals A's rule 1 but for its identifier, and exclusion 5 likewise A's 3. Merging
        // must fold each pair into one entry, here the one with A's identifier.
        devices.b.rules = {rule(2), rule(4, QStringLiteral("Only on B"))};
        devices.b.exclusions = {exclusion(5)};
        devices.edited(devices.b);
        devices.verifyConverges();
        // B's order is the later one; A's rule, new to it, comes after.
        QCOMPARE(devices.b.rules, (QList{rule(4, QStringLiteral("Only on B")), rule(1)}));
        QCOMPARE(devices.b.exclusions, QList{exclusion(3)});
    }

    void exclusionChangesLetterCase()
    {
        TwoDevices devices;
        devices.share({}, {exclusion(1, QStringLiteral("/srv/Photos"))});
        // An equality that ignored letter case would make `save` see no edit here, and B would
        // keep /srv/Photos.
        devices.a.exclusions.first().value = QStringLiteral("/srv/photos");
        devices.edited(devices.a);
        devices.verifyConverges();
        QCOMPARE(devices.b.exclusions.first().value, QStringLiteral("/srv/photos"));
    }

    void randomScript_data()
    {
        QTest::addColumn<quint32>("seed");
        for (quint32 seed : {1u, 2u, 69u, 4711u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void randomScript()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        TwoDevices devices;
        int nextNumber = 1;
        for (int step = 0; step < 200; ++step) {
            Device &device = random.bounded(2) ? devices.a : devices.b;
            devices.tick(random.bounded(4));
            // On average one step in six syncs, one relaunches and the other four edit, so edits
            // pile up on both sides between passes.
            switch (random.bounded(6)) {
            case 0:
                devices.pass(device);
                break;
            case 1:
                device.relaunch();
                break;
            default:
                randomEdit(device, random, nextNumber);
                devices.edited(device);
            }
            // Stops the script once a check inside `pass` has failed, since that failure ended
            // only the pass and not the test.
            if (QTest::currentTestFailed()) return;
        }
        devices.verifyConverges();
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncConvergence)
#include "tst_rule_sync_convergence.moc"
