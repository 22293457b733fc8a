/*
 * Exercises how ZavikStore tracks one rule run: beginning a session from plans, gathering item
 * statuses into timed flushes, moving through stages, and cancelling or closing. Each test builds
 * its own StoreFixture, so no store state passes between tests, and time is moved by hand through
 * f.time. Statuses are addressed by the plan's id, while stage changes carry the session id. A
 * status therefore waits in the store until 100 ms pass, a stage change arrives or the flush is
 * called directly, and the tests check the session on either side of that moment.
 */
#include "store/support_store_fixture.h"

#include <QSignalSpy>
#include <QtTest>

using Kind = RuleExecutionItemStatus::Kind;

namespace {

// Only the URLs are filled in; the id stays as OrganizationPlan sets it. Tests with two plans rely
// on those ids being different, because a status finds its item through plan.id.
OrganizationPlan planOf(const QString &name)
{
    OrganizationPlan plan;
    plan.sourceURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Downloads/") + name);
    plan.destinationURL = QUrl::fromLocalFile(QStringLiteral("/home/u/Sorted/Docs/") + name);
    plan.file.url = plan.sourceURL;
    return plan;
}

// Data rows carry a bare Kind, but the store takes a full status, so this supplies the text that
// succeeded, skipped and failed need.
RuleExecutionItemStatus statusOf(Kind kind)
{
    switch (kind) {
    case Kind::pending: return RuleExecutionItemStatus::pending();
    case Kind::running: return RuleExecutionItemStatus::running();
    case Kind::succeeded: return RuleExecutionItemStatus::succeeded(QStringLiteral("a.txt"));
    case Kind::skipped: return RuleExecutionItemStatus::skipped(QStringLiteral("why"));
    case Kind::failed: return RuleExecutionItemStatus::failed(QStringLiteral("broken"));
    }
    // The switch has no default, so this return covers a value outside the five listed kinds.
    return {};
}

} // namespace

class TestStoreExecutionSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void beginShowsTheRuleAndOnePendingItemPerPlan()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        store.setAppLanguage(ZavikLanguage::english);
        OrganizationRule rule;
        // An empty name makes the session fall back to a placeholder, whose wording follows the
        // app language set above.
        rule.name.clear();
        rule.actionKind = RuleActionKind::moveToFolder;
        rule.actionSteps = {RuleActionStep(), RuleActionStep()};
        const QUuid id = QUuid::createUuid();
        store.beginRuleExecutionSession(id, rule, {planOf(QStringLiteral("a.txt")), planOf(QStringLiteral("b.txt"))});

        const RuleExecutionSession session = *store.ruleExecutionSession();
        QCOMPARE(session.id, id);
        QCOMPARE(session.ruleName, QStringLiteral("Untitled Rule"));
        // The suffix is the number of actionSteps, here 2. The item's action name further down
        // carries no such suffix.
        QCOMPARE(session.actionName, QStringLiteral("移动到文件夹 + 2"));
        QCOMPARE(session.stage, RuleExecutionStage::preparing);
        QCOMPARE(session.startedAt, f.time.now());
        QCOMPARE(session.items.size(), 2);
        // The second item is checked so that a wrong order, or one plan's data used for both
        // items, would show.
        const RuleExecutionItem &item = session.items[1];
        QCOMPARE(item.fileName, QStringLiteral("b.txt"));
        // The path is the containing folder without the file name, while destinationName is just
        // the last folder: /home/u/Sorted/Docs/b.txt gives Docs.
        QCOMPARE(item.sourcePath, QStringLiteral("/home/u/Downloads"));
        QCOMPARE(item.destinationName, QStringLiteral("Docs"));
        QCOMPARE(item.actionName, QStringLiteral("移动到文件夹"));
        QCOMPARE(item.status.kind(), Kind::pending);
    }

    // Statuses reach the session in windows of 0.1 s; only the newest of a window is seen, and the counters
    // still count each item once.
    void flushCountsEachItemOnce_data()
    {
        // The outer list holds windows in order, and each inner list holds the statuses set within
        // one window. Names and types here must match the QFETCH calls in the test.
        QTest::addColumn<QList<QList<Kind>>>("windows");
        QTest::addColumn<Kind>("shown");
        QTest::addColumn<int>("processed");
        QTest::addColumn<int>("succeeded");
        QTest::addColumn<int>("failed");
        QTest::newRow("running is not processed yet")
            << QList<QList<Kind>>{{Kind::running}} << Kind::running << 0 << 0 << 0;
        QTest::newRow("running then succeeded in one window")
            << QList<QList<Kind>>{{Kind::running, Kind::succeeded}} << Kind::succeeded << 1 << 1 << 0;
        QTest::newRow("running, then failed in the next window")
            << QList<QList<Kind>>{{Kind::running}, {Kind::failed}} << Kind::failed << 1 << 0 << 1;
        QTest::newRow("skipped counts as processed only")
            << QList<QList<Kind>>{{Kind::skipped}} << Kind::skipped << 1 << 0 << 0;
        QTest::newRow("succeeded twice counts once")
            << QList<QList<Kind>>{{Kind::succeeded}, {Kind::succeeded}} << Kind::succeeded << 1 << 1 << 0;
    }

    void flushCountsEachItemOnce()
    {
        QFETCH(QList<QList<Kind>>, windows);
        QFETCH(Kind, shown);
        QFETCH(int, processed);
        QFETCH(int, succeeded);
        QFETCH(int, failed);
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationPlan plan = planOf(QStringLiteral("a.txt"));
        store.beginRuleExecutionSession(QUuid::createUuid(), OrganizationRule(), {plan});
        for (const QList<Kind> &window : windows) {
            // A copy, not a reference, so the comparison after 99 ms sets old content against the
            // live session. In a second window it already holds the first window's result.
            const RuleExecutionSession before = *store.ruleExecutionSession();
            for (const Kind kind : window)
                store.setRuleExecutionItemStatus(plan.id, statusOf(kind));
            // 99 ms is the last moment before the flush is due and nothing may have changed; the
            // next 1 ms completes the 100 ms and delivers it.
            f.time.advance(99);
            QCOMPARE(*store.ruleExecutionSession(), before);
            f.time.advance(1);
            // Both the waiting statuses and the scheduled flush must be gone, or the next window
            // would not start afresh from its own first status.
            QVERIFY(store.pendingRuleExecutionItemStatuses().isEmpty());
            QVERIFY(!store.hasPendingRuleExecutionStatusFlush());
        }
        const RuleExecutionSession session = *store.ruleExecutionSession();
        QCOMPARE(session.items[0].status.kind(), shown);
        QCOMPARE(session.processedCount, processed);
        QCOMPARE(session.successCount, succeeded);
        QCOMPARE(session.failedCount, failed);
    }

    // A later status joins the waiting flush; it does not push the window back.
    void laterStatusesDoNotRestartTheWindow()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationPlan a = planOf(QStringLiteral("a.txt"));
        const OrganizationPlan b = planOf(QStringLiteral("b.txt"));
        store.beginRuleExecutionSession(QUuid::createUuid(), OrganizationRule(), {a, b});
        // Created after the session begins, so the change signal of the begin itself is not
        // counted.
        QSignalSpy changes(&store, &ZavikStore::ruleExecutionSessionChanged);
        store.setRuleExecutionItemStatus(a.id, RuleExecutionItemStatus::running());
        f.time.advance(60);
        store.setRuleExecutionItemStatus(b.id, RuleExecutionItemStatus::running());
        // 60 + 39 = 99 ms after the first status. If the second status restarted the window, the
        // flush would come at 160 ms and the count after the next step would still be 0.
        f.time.advance(39);
        QCOMPARE(changes.size(), 0);
        f.time.advance(1);
        QCOMPARE(changes.size(), 1); // both in one write
        for (const RuleExecutionItem &item : store.ruleExecutionSession()->items)
            QCOMPARE(item.status.kind(), Kind::running);
    }

    void statusesWithoutASessionAreNotKept()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationPlan plan = planOf(QStringLiteral("a.txt"));
        store.setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::running());
        QVERIFY(store.pendingRuleExecutionItemStatuses().isEmpty());
        QVERIFY(!store.hasPendingRuleExecutionStatusFlush());

        // A session gone before its flush: the waiting statuses are dropped with it.
        store.beginRuleExecutionSession(QUuid::createUuid(), OrganizationRule(), {plan});
        store.setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::running());
        store.setRuleExecutionSession(std::nullopt);
        // Called directly instead of advancing the clock, so the flush has to cope with a session
        // that is already gone.
        store.flushRuleExecutionItemStatuses();
        QVERIFY(store.pendingRuleExecutionItemStatuses().isEmpty());
        QVERIFY(!store.ruleExecutionSession());
    }

    // The overlay never shows a stage ahead of the statuses set before it.
    void aStageChangeShowsTheStatusesFirst()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationPlan plan = planOf(QStringLiteral("a.txt"));
        const QUuid id = QUuid::createUuid();
        store.beginRuleExecutionSession(id, OrganizationRule(), {plan});
        QList<std::pair<RuleExecutionStage, Kind>> seen;
        // Records stage and item status together at every change, which exposes the order of the
        // writes and not just the final state.
        connect(&store, &ZavikStore::ruleExecutionSessionChanged, this, [&] {
            seen.append({store.ruleExecutionSession()->stage, store.ruleExecutionSession()->items[0].status.kind()});
        });
        store.setRuleExecutionItemStatus(plan.id, RuleExecutionItemStatus::skipped(QStringLiteral("held")));
        // The clock has not moved, so the stage call itself must flush the waiting status. That
        // gives two signals: first preparing with skipped, then executing with skipped.
        store.updateRuleExecutionStage(RuleExecutionStage::executing, id);
        const QList<std::pair<RuleExecutionStage, Kind>> expected{{RuleExecutionStage::preparing, Kind::skipped},
                                                                  {RuleExecutionStage::executing, Kind::skipped}};
        QCOMPARE(seen, expected);
        QVERIFY(!store.hasPendingRuleExecutionStatusFlush());
        // Another session's stage is not this one's.
        store.updateRuleExecutionStage(RuleExecutionStage::writingLogs, QUuid::createUuid());
        QCOMPARE(store.ruleExecutionSession()->stage, RuleExecutionStage::executing);
    }

    // A running session can be cancelled but not closed; an ended one can be closed.
    void cancelAndClose()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const QUuid id = QUuid::createUuid();
        store.beginRuleExecutionSession(id, OrganizationRule(), {});
        store.updateRuleExecutionStage(RuleExecutionStage::executing, id);
        // Refused while the stage is executing, so the session must still be there afterwards.
        store.closeRuleExecutionSession();
        QVERIFY(store.ruleExecutionSession());
        store.setAppLanguage(ZavikLanguage::english);
        store.cancelRuleExecution();
        QCOMPARE(store.statusMessage(), QStringLiteral("Stopping the rule run after the current file…"));

        store.updateRuleExecutionStage(RuleExecutionStage::completed, id);
        // A known message set after completion: if cancelling an ended session still acted, it
        // would replace this text.
        store.setStatusMessage(QStringLiteral("Ready"));
        store.cancelRuleExecution();
        QCOMPARE(store.statusMessage(), QStringLiteral("Ready"));
        // An id that does not match leaves the session alone, whereas the close below takes no id
        // and removes the ended session.
        store.clearRuleExecutionSession(QUuid::createUuid());
        QVERIFY(store.ruleExecutionSession());
        store.closeRuleExecutionSession();
        QVERIFY(!store.ruleExecutionSession());
    }

    // Cancelled before the snapshot: what was not started is skipped, nothing else is counted.
    void cancelledBeforeTheSnapshot()
    {
        StoreFixture f;
        ZavikStore &store = *f.store;
        const OrganizationPlan a = planOf(QStringLiteral("a.txt"));
        const OrganizationPlan b = planOf(QStringLiteral("b.txt"));
        const QUuid id = QUuid::createUuid();
        store.setAppLanguage(ZavikLanguage::english);
        store.beginRuleExecutionSession(id, OrganizationRule(), {a, b});
        // Still waiting for its flush when the run is completed as cancelled. It must be applied
        // first, or this item would look unstarted and get the interrupted text in place of
        // "held".
        store.setRuleExecutionItemStatus(a.id, RuleExecutionItemStatus::skipped(QStringLiteral("held")));
        store.completeCancelledRuleExecutionBeforeSnapshot(id);
        const RuleExecutionSession session = *store.ruleExecutionSession();
        QCOMPARE(session.stage, RuleExecutionStage::cancelled);
        QCOMPARE(session.items[0].status, RuleExecutionItemStatus::skipped(QStringLiteral("held")));
        QCOMPARE(session.items[1].status, RuleExecutionItemStatus::skipped(QStringLiteral("Interrupted before it started")));
        // One held item plus one interrupted item makes 2 processed, yet the message reports 0
        // files done because skipped items are not successes.
        QCOMPARE(session.processedCount, 2);
        QVERIFY(!session.canUndo);
        QCOMPARE(store.statusMessage(), QStringLiteral("Rule run interrupted · 0 files done"));
        // No file was touched, so the run leaves neither a log entry nor an operation batch, in
        // line with canUndo being false.
        QVERIFY(store.logs().isEmpty());
        QVERIFY(store.operationBatches().isEmpty());
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestStoreExecutionSession)
#include "tst_store_execution_session.moc"
