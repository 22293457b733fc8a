#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using namespace zavik;

namespace {

OrganizationRule namedRule(const QString &name)
{
    OrganizationRule rule;
    rule.name = name;
    rule.conditionValue = QStringLiteral("pdf");
    return rule;
}

RuleSyncConfiguration savedConfiguration(StoreFixture &f)
{
    f.settle();
    const auto loaded = f.reopen().stateStore().load(false);
    return loaded && *loaded ? (**loaded).ruleSyncConfiguration : RuleSyncConfiguration();
}

} // namespace

class TestStoreRuleSync : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSaveStampsEditsInWholeSeconds_data()
    {
        QTest::addColumn<bool>("isEnabled");
        QTest::newRow("sync off") << false;
        QTest::newRow("sync on") << true;
    }

    void aSaveStampsEditsInWholeSeconds()
    {
        QFETCH(bool, isEnabled);
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.startUp();
        RuleSyncConfiguration configuration = store.ruleSyncConfiguration();
        configuration.isEnabled = isEnabled;
        store.setRuleSyncConfiguration(configuration);
        f.time.advance(61'700); // 9:31:01.700
        const QDateTime stamp(QDate(2026, 3, 1), QTime(9, 31, 1), Qt::UTC);

        const OrganizationRule added = namedRule(QStringLiteral("Invoices"));
        const OrganizationRule removed = store.rules().first();
        QList<OrganizationRule> rules = store.rules().mid(1);
        rules.append(added);
        store.setRules(rules);
        ExclusionRule exclusion;
        exclusion.kind = ExclusionKind::folderPath;
        exclusion.value = QStringLiteral("/srv/private");
        store.setExclusions(store.exclusions() + QList{exclusion});
        QSignalSpy changed(&store, &ZavikStore::ruleSyncConfigurationChanged);
        store.saveState();

        QCOMPARE(changed.size(), 1);
        const RuleSyncConfiguration recorded = store.ruleSyncConfiguration();
        QCOMPARE(recorded.ruleModifiedAt.value(uuidText(added.id)), stamp);
        QCOMPARE(recorded.deletedRules.value(uuidText(removed.id)), stamp);
        QCOMPARE(recorded.exclusionModifiedAt.value(uuidText(exclusion.id)), stamp);
        QCOMPARE(recorded.ruleOrderModifiedAt.value_or(QDateTime()), stamp);
        QCOMPARE(recorded.exclusionOrderModifiedAt.value_or(QDateTime()), stamp);
        // The save already holds the new dates, and they are the same read back.
        QCOMPARE(savedConfiguration(f), recorded);
    }

    void aSaveWithoutEditsRecordsNothing()
    {
        StoreFixture f;
        f.store->startUp();
        f.store->setRules({namedRule(QStringLiteral("Receipts"))});
        f.store->saveState();
        const RuleSyncConfiguration afterEdit = f.store->ruleSyncConfiguration();
        QSignalSpy changed(f.store.get(), &ZavikStore::ruleSyncConfigurationChanged);
        f.time.advance(5'000);
        f.store->saveState();
        QCOMPARE(changed.size(), 0);

        // At the next launch the loaded lists are what was last observed.
        ZavikStore &relaunched = f.reopen();
        relaunched.startUp();
        f.time.advance(5'000);
        relaunched.saveState();
        QCOMPARE(relaunched.ruleSyncConfiguration(), afterEdit);
    }

    void anEditUndoneBeforeTheSaveRecordsNothing()
    {
        StoreFixture f;
        f.store->startUp();
        const RuleSyncConfiguration before = f.store->ruleSyncConfiguration();
        const QList<OrganizationRule> rules = f.store->rules();
        QList<OrganizationRule> edited = rules;
        edited.first().isEnabled = !edited.first().isEnabled;
        f.store->setRules(edited);
        f.store->setRules(rules);
        f.store->saveState();
        QCOMPARE(f.store->ruleSyncConfiguration(), before);
    }
};

QTEST_GUILESS_MAIN(TestStoreRuleSync)
#include "tst_store_rule_sync.moc"
