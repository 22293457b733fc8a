/*
 * Checks the card's presentation object without a window: bar heights, weekday labels, undo,
 * pinned rules, window rows and the update button. Apart from the bar-height test, each test
 * builds a fresh Card, changes its store or update service, then reads the presentation back or
 * compares the list of recorded calls. Recorders stand in for opening windows, undoing and
 * switching rules, so a click leaves a line of text and no other effect. Signal spies are created
 * after the set-up, so that they count the change under test alone.
 */
#include "store/support_store_fixture.h"
#include "ui/sidebar/sidebar_overview_presentation.h"
#include "ui/support_row_fields.h"
#include "ui/support_update_service_fixture.h"
#include "ui/tray/quick_history_presentation.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// The remaining fields, the id among them, keep the defaults of OrganizationRule;
// pinnedRulesInTheirOrder reads that id back from a row.
OrganizationRule rule(const QString &name, bool isPinned, bool isEnabled = true)
{
    OrganizationRule made;
    made.name = name;
    made.isPinnedToMenuBar = isPinned;
    made.isEnabled = isEnabled;
    return made;
}

// The card over a store and an update service, with the window and store calls written down.
struct Card {
    // Fixture and updates stand before the presentation because it is given raw pointers into
    // both: members are destroyed in reverse order, so the presentation goes while the store and
    // the service still exist.
    StoreFixture fixture;
    UpdateServiceFixture updates;
    SidebarOverviewPresentation presentation;
    QStringList calls;

    // The recorders capture this, so a Card has to stay where it was built; a copy would go on
    // writing to the first one's list.
    Card()
    {
        // Set before the tests read any text, since they compare English wording such as "Mon" and
        // "Untitled Rule".
        fixture.store->setAppLanguage(ZavikLanguage::english);
        presentation.setStore(fixture.store.get());
        presentation.setUpdateService(updates.service.get());
        SidebarCalls recorded;
        recorded.showMainWindow = [this](AppSection section) {
            calls.append(QStringLiteral("main window ") + zavik::rawValue(section));
        };
        recorded.showHistoryPanel = [this](OperationHistoryFilter filter) {
            calls.append(QStringLiteral("history ") + zavik::rawValue(filter));
        };
        recorded.undoLast = [this](ZavikStore &) { calls.append(QStringLiteral("undoLast")); };
        recorded.setRulesEnabled = [this](ZavikStore &, const QSet<QUuid> &ids, bool isEnabled) {
            // Notes how many ids came and the flag as a number, so one rule switched on reads
            // "setRulesEnabled 1 1". Which rule it was is not recorded.
            calls.append(QStringLiteral("setRulesEnabled %1 %2").arg(ids.size()).arg(isEnabled));
        };
        presentation.setCalls(recorded);
    }
};

} // namespace

class TestSidebarOverviewPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A bar is 44 high for the busiest day and in proportion below that, with 3 as the least:
    // against 12, a count of 6 gives 22, 3 gives 11, 1 gives about 3.67 and 0 gives the stub of 3.
    void barsScaleToTheBusiestDay_data()
    {
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<QList<double>>("heights");

        QTest::newRow("a mixed week") << QList<qint64>{0, 3, 12, 6, 0, 1, 12}
                                      << QList<double>{3, 11, 44, 22, 3, 44.0 / 12, 44};
        QTest::newRow("one item a day") << QList<qint64>(7, 1) << QList<double>(7, 44);
        // The busiest day is 0 here as well, so this row also guards the division.
        QTest::newRow("an empty week keeps stubs") << QList<qint64>(7, 0) << QList<double>(7, 3);
        QTest::newRow("two at most") << QList<qint64>{2, 1, 0} << QList<double>{44, 22, 3};
    }

    void barsScaleToTheBusiestDay()
    {
        QFETCH(QList<qint64>, counts);
        QFETCH(QList<double>, heights);

        HistoricalOrganizationMetrics metrics;
        for (qint64 count : counts)
            metrics.recentDailyStats.append({QDateTime(), count, 0});
        // The divisor comes from the quick-history code, so the test covers the two functions as a
        // pair.
        const qint64 divisor = QuickHistoryPresentation::maxDailyItems(metrics);
        QList<double> shown;
        for (qint64 count : counts)
            shown.append(SidebarOverviewPresentation::barHeight(count, divisor));
        QCOMPARE(shown, heights);
    }

    void weekdaysFollowTheLanguageWithOneLocaleEach()
    {
        Card card;
        const QVariantList bars = card.presentation.dailyBars();
        // The fixture's clock stands on Sunday, 1 March 2026: the week ends there.
        QCOMPARE(field(bars, QStringLiteral("dayLabel")),
                 (QStringList{"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"}));
        QCOMPARE(field(bars, QStringLiteral("fill")), QStringList(7, QStringLiteral("ringTrack")));

        // The locale cache is shared beyond this card, so its size depends on what ran earlier;
        // the test measures growth from here. English is already in it through the read above.
        const qsizetype cached = QuickHistoryPresentation::cachedWeekdayLocales();
        QSignalSpy redrawn(&card.presentation, &SidebarOverviewPresentation::metricsChanged);
        card.fixture.store->setAppLanguage(ZavikLanguage::german);
        // The labels are part of the bars, so a change of language has to announce the metrics as
        // changed too.
        QVERIFY(!redrawn.isEmpty());
        QCOMPARE(field(card.presentation.dailyBars(), QStringLiteral("dayLabel")).last(), QStringLiteral("So."));
        // Counted after the bars were read in German, which adds one locale; the second read below
        // must add none.
        QCOMPARE(QuickHistoryPresentation::cachedWeekdayLocales(), cached + 1);
        card.presentation.dailyBars();
        QCOMPARE(QuickHistoryPresentation::cachedWeekdayLocales(), cached + 1);
    }

    void undoFollowsTheLogs()
    {
        Card card;
        OperationLog done;
        done.canUndo = false;
        card.fixture.store->setLogs({done});
        QVERIFY(!card.presentation.hasUndoable());
        // With nothing to undo, the presentation itself swallows the click and the recorder stays
        // empty.
        card.presentation.undoLast();
        QVERIFY(card.calls.isEmpty());

        QSignalSpy changed(&card.presentation, &SidebarOverviewPresentation::hasUndoableChanged);
        // Left at its default, canUndo has to be true for this log to count.
        OperationLog undoable;
        card.fixture.store->setLogs({undoable, done});
        // One undoable log among several is enough, and going from false to true signals once.
        QCOMPARE(changed.size(), 1);
        QVERIFY(card.presentation.hasUndoable());
        card.presentation.undoLast();
        QCOMPARE(card.calls, QStringList{"undoLast"});
    }

    void pinnedRulesInTheirOrder()
    {
        Card card;
        card.fixture.store->setRules({rule("Invoices", false), rule("Screenshots", true)});
        QCOMPARE(field(card.presentation.pinnedRules(), QStringLiteral("name")), QStringList{"Screenshots"});

        QSignalSpy changed(&card.presentation, &SidebarOverviewPresentation::rulesChanged);
        // A name of nothing but white space is shown as "Untitled Rule", and a disabled rule keeps
        // its row as long as it is pinned.
        card.fixture.store->setRules({rule(" \n", true, false), rule("Invoices", false), rule("Screenshots", true)});
        QCOMPARE(changed.size(), 1);
        const QVariantList rows = card.presentation.pinnedRules();
        QCOMPARE(field(rows, QStringLiteral("name")), (QStringList{"Untitled Rule", "Screenshots"}));
        QCOMPARE(field(rows, QStringLiteral("isEnabled")), (QStringList{"false", "true"}));

        card.presentation.setRuleEnabled(rows.first().toMap().value(QStringLiteral("id")).toString(), true);
        // A text that is no id is dropped before the call, so the list below holds the first click
        // alone.
        card.presentation.setRuleEnabled(QStringLiteral("not an id"), true);
        QCOMPARE(card.calls, QStringList{"setRulesEnabled 1 1"});

        card.fixture.store->setRules({rule("Invoices", false)});
        QVERIFY(card.presentation.pinnedRules().isEmpty());
    }

    void rowsReachTheirWindows()
    {
        Card card;
        card.presentation.showLogs();
        QSignalSpy presented(card.fixture.store.get(), &ZavikStore::isSettingsWindowPresentedChanged);
        card.presentation.openSettings();
        card.presentation.openSettings();
        // The second click finds the flag already set, so the store signals once, yet the
        // dashboard is asked for both times.
        QCOMPARE(presented.size(), 1);
        QVERIFY(card.fixture.store->isSettingsWindowPresented());
        QCOMPARE(card.calls, (QStringList{"history " + zavik::rawValue(OperationHistoryFilter::background),
                                          "main window " + zavik::rawValue(AppSection::dashboard),
                                          "main window " + zavik::rawValue(AppSection::dashboard)}));
    }

    void updateButtonFollowsTheDownload()
    {
        Card card;
        QVERIFY(card.presentation.isUpdateEnabled());
        card.presentation.checkForUpdates();
        QCOMPARE(card.updates.updater.panelChecks, 1);

        QSignalSpy changed(&card.presentation, &SidebarOverviewPresentation::updateStateChanged);
        card.updates.download();
        QVERIFY(!changed.isEmpty());
        QVERIFY(!card.presentation.isUpdateEnabled());
        card.presentation.checkForUpdates();
        // Still 1: during a download the presentation refuses the click itself, whatever the
        // button shows.
        QCOMPARE(card.updates.updater.panelChecks, 1);

        card.updates.readyToRestart();
        QVERIFY(card.presentation.isUpdateEnabled());
        card.presentation.checkForUpdates();
        // Once the download is ready, the same click restarts instead of checking, so the count
        // stays and the status message changes.
        QCOMPARE(card.updates.updater.panelChecks, 1);
        QCOMPARE(card.updates.service->property("updateStatusMessage").toString(),
                 QStringLiteral("Restarting to finish update…"));
    }

    // A build made without a feed never checks: the button is greyed out for good and a click does nothing.
    void updateButtonOffWithoutAFeed()
    {
        Card card;
        card.updates.updater.configured = false;
        // Without a service the button has to be off; attaching it again below then tests the
        // service with its updater unconfigured.
        card.presentation.setUpdateService(nullptr);
        QVERIFY(!card.presentation.isUpdateEnabled());
        card.presentation.setUpdateService(card.updates.service.get());
        QVERIFY(!card.presentation.isUpdateConfigured());
        QVERIFY(!card.presentation.isUpdateEnabled());
        card.presentation.checkForUpdates();
        QCOMPARE(card.updates.updater.panelChecks, 0);
        QCOMPARE(card.presentation.texts().value(QStringLiteral("updateUnavailable")).toString(),
                 QStringLiteral("This build does not check for updates"));
    }
};

QTEST_MAIN(TestSidebarOverviewPresentation)
#include "tst_sidebar_overview_presentation.moc"
