/*
 * Drives the rules page controller's Dry Run panel without scanning or moving files. Opening or
 * refreshing the panel asks for plans through a replaced call that returns a pending future; the
 * test answers it when it chooses, so it can refresh, switch or close the panel while a result is
 * still on its way. Confirming goes to a replaced call that only records what it was given. Each
 * test builds its own page, so neither store nor records carry over.
 */
#include "model/record_coding.h"
#include "store/support_store_fixture.h"
#include "ui/rules/rules_page_controller.h"
#include "ui/support_rule_page_fixtures.h"

#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using Strategy = PlanConflictDetector::Strategy;

namespace {

// The rules page over a store of its own, with its Dry Run stagings answered by the test and its
// executions written down.
struct Page {
    // Declared before the controller, so destroyed after it: the controller holds a pointer to
    // this store.
    StoreFixture fixture;
    RulesPageController controller;
    struct Staging {
        QUuid ruleID;
        bool forced = false;
        std::shared_ptr<QPromise<QList<OrganizationPlan>>> answer;
    };
    // In order of request, one entry per opening or refresh; tests pick the one to answer by its
    // index.
    QList<Staging> stagings;
    bool cacheIsStale = false;
    struct Execution {
        QUuid ruleID;
        qsizetype planCount = 0;
        Strategy strategy;
    };
    QList<Execution> executions;

    Page()
    {
        store().setAppLanguage(ZavikLanguage::english);
        // The untidy names test the title: the first is shown trimmed as "Invoices", the blank one
        // as "Untitled Rule", which is why the language is fixed to English.
        store().setRules({pdfRule(u"  Invoices \n"_s), pdfRule(u" "_s)});
        RulesPageController::DryRunCalls calls;
        calls.stageFreshPlansForDryRun = [this](ZavikStore &, const QUuid &ruleID, bool forced) {
            // Shared because QPromise can't be copied, and kept in the list because a promise
            // destroyed unfinished cancels its future.
            auto answer = std::make_shared<QPromise<QList<OrganizationPlan>>>();
            answer->start();
            stagings.append({ruleID, forced, answer});
            return answer->future();
        };
        calls.dryRunScanCacheNeedsRefresh = [this](ZavikStore &) { return cacheIsStale; };
        calls.executeDryRunPlans = [this](ZavikStore &, const QUuid &ruleID, const QList<OrganizationPlan> &plans,
                                          Strategy strategy) { executions.append({ruleID, plans.size(), strategy}); };
        controller.setDryRunCalls(calls);
        controller.setTimerFactory(fixture.time.timers());
        controller.setStore(&store());
    }
    ZavikStore &store() { return *fixture.store; }
    QString ruleId(qsizetype position) { return zavik::uuidText(store().rules().at(position).id); }
    // The plans are default-made, since only their number is compared. Continuations run before
    // this returns, so checks can follow directly.
    void answer(qsizetype staging, qsizetype planCount)
    {
        QList<OrganizationPlan> plans(planCount);
        stagings[staging].answer->addResult(plans);
        stagings[staging].answer->finish();
        letContinuationsRun();
    }
    const std::optional<RuleDryRunPresentation> &shown() const { return controller.dryRunPresentation(); }
};

} // namespace

class TestRulesPageDryRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Opening shows the loading state for a new opening; the stale cache decides the first staging's
    // rescan, the refresh button always rescans and keeps the list on screen meanwhile.
    void openingAndRefreshing_data()
    {
        QTest::addColumn<bool>("stale");
        QTest::newRow("fresh cache") << false;
        QTest::newRow("stale cache") << true;
    }
    void openingAndRefreshing()
    {
        QFETCH(bool, stale);
        Page page;
        page.cacheIsStale = stale;
        page.controller.previewRule(page.ruleId(0));
        QVERIFY(page.shown());
        QCOMPARE(page.shown()->ruleName, u"Invoices"_s);
        QCOMPARE(page.shown()->ruleID, page.store().rules().at(0).id);
        // Unset rather than an empty list: no staging has answered yet.
        QVERIFY(!page.shown()->plans);
        QVERIFY(page.shown()->isRefreshing);
        QCOMPARE(page.stagings.size(), 1);
        QCOMPARE(page.stagings[0].forced, stale);
        QCOMPARE(page.controller.dryRunRuleId(), page.ruleId(0));

        // Copied now, to show later that neither the result nor a refresh counts as a new opening.
        const QUuid opening = page.shown()->id;
        page.answer(0, 3);
        QCOMPARE(page.shown()->plans->size(), 3);
        QVERIFY(!page.shown()->isRefreshing);
        QCOMPARE(page.shown()->id, opening);

        page.controller.refreshDryRunPresentation();
        QVERIFY(page.shown()->isRefreshing);
        QCOMPARE(page.shown()->plans->size(), 3);
        // True in the fresh cache row too, where the first staging was not forced.
        QVERIFY(page.stagings[1].forced);
        page.answer(1, 5);
        QCOMPARE(page.shown()->plans->size(), 5);
        QCOMPARE(page.shown()->id, opening);
    }

    // A staging result for a panel closed or opened for another rule meanwhile is dropped.
    void staleStagingResultsAreDropped()
    {
        Page page;
        page.controller.previewRule(page.ruleId(0));
        page.controller.previewRule(page.ruleId(1));
        QCOMPARE(page.shown()->ruleName, u"Untitled Rule"_s);
        // The late answer belongs to the first rule; its 4 plans must not appear under the second.
        page.answer(0, 4);
        QVERIFY(!page.shown()->plans);
        page.answer(1, 2);
        QCOMPARE(page.shown()->plans->size(), 2);

        page.controller.refreshDryRunPresentation();
        page.controller.closeDryRunPresentation();
        QVERIFY(!page.shown());
        // Watches only from here, so the signals of refreshing and closing are not counted.
        QSignalSpy changes(&page.controller, &RulesPageController::dryRunPresentationChanged);
        page.answer(2, 7);
        QVERIFY(!page.shown());
        QCOMPARE(changes.size(), 0);
    }

    // Confirming hands the plans over and closes; during a foreground run it does neither, so the panel
    // never closes on nothing.
    void confirmingDuringARunDoesNothing()
    {
        Page page;
        page.controller.previewRule(page.ruleId(0));
        page.answer(0, 2);
        RuleExecutionSession running;
        running.stage = RuleExecutionStage::executing;
        page.store().setRuleExecutionSession(running);
        page.controller.executeDryRun(*page.shown()->plans, Strategy::skip);
        QVERIFY(page.executions.isEmpty());
        QVERIFY(page.shown());

        // The session stays in the store; its stage alone changes, and that is enough to let the
        // same confirmation through.
        running.stage = RuleExecutionStage::completed;
        page.store().setRuleExecutionSession(running);
        page.controller.executeDryRun(*page.shown()->plans, Strategy::skip);
        QCOMPARE(page.executions.size(), 1);
        QCOMPARE(page.executions[0].ruleID, page.store().rules().at(0).id);
        QCOMPARE(page.executions[0].planCount, 2);
        QCOMPARE(page.executions[0].strategy, Strategy::skip);
        QVERIFY(!page.shown());
    }
};

// No window is created, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestRulesPageDryRun)
#include "tst_rules_page_dry_run.moc"
