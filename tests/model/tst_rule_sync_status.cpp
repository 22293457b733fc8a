/*
 * Checks that a sync status compares by its kind and by what it carries, a sync time or a failure
 * message, and that equal statuses have equal hashes.
 */
#include "model/rule_sync_status.h"

#include <QTest>

// Needed so that the data rows can hold statuses and QFETCH can read them back.
Q_DECLARE_METATYPE(RuleSyncStatus)

class TestRuleSyncStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void equality_data()
    {
        QTest::addColumn<RuleSyncStatus>("a");
        QTest::addColumn<RuleSyncStatus>("b");
        QTest::addColumn<bool>("equal");
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 30), Qt::UTC);
        QTest::newRow("same kind, no payload") << RuleSyncStatus::waiting() << RuleSyncStatus::waiting() << true;
        QTest::newRow("other kind") << RuleSyncStatus::disabled() << RuleSyncStatus::unavailable() << false;
        QTest::newRow("same sync time") << RuleSyncStatus::synced(at) << RuleSyncStatus::synced(at) << true;
        // The kind is the same, so only the time, one second apart, makes these two differ.
        QTest::newRow("a second later") << RuleSyncStatus::synced(at) << RuleSyncStatus::synced(at.addSecs(1)) << false;
        QTest::newRow("same failure") << RuleSyncStatus::failed(QStringLiteral("Offline"))
                                      << RuleSyncStatus::failed(QStringLiteral("Offline")) << true;
        QTest::newRow("other failure") << RuleSyncStatus::failed(QStringLiteral("Offline"))
                                       << RuleSyncStatus::failed(QStringLiteral("Full")) << false;
    }

    void equality()
    {
        QFETCH(RuleSyncStatus, a);
        QFETCH(RuleSyncStatus, b);
        QFETCH(bool, equal);
        QCOMPARE(a == b, equal);
        // Hashes are compared only for equal pairs, because unequal values may collide. Both calls
        // use the same seed, as the result depends on it.
        if (equal) QCOMPARE(qHash(a, 5), qHash(b, 5));
    }
};

QTEST_GUILESS_MAIN(TestRuleSyncStatus)
#include "tst_rule_sync_status.moc"
