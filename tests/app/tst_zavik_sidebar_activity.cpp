// The activity card's side of the sidebar controller: folding batches into the feed, the countdowns, hover,
// the open sidebar holding the card, the click monitors and the launch argument's sample card.

#include "app/support_sidebar_fixture.h"

#include <QMouseEvent>
#include <QTest>
#include <QWindow>

// Lets a missing feed and a filled one share a table column. It stays at global scope because the
// macro specialises a Qt template.
Q_DECLARE_METATYPE(std::optional<SidebarActivityFeed>)

namespace {

// "B" a background log of a rule, "R" a background log without a rule, "M" a manual one.
QList<OperationLog> batch(const QString &kinds)
{
    QList<OperationLog> logs;
    for (const QChar kind : kinds) {
        OperationLog log;
        log.executionOrigin = kind == u'M' ? OperationExecutionOrigin::manual : OperationExecutionOrigin::background;
        // A manual log gets a rule as well, so it can only be left out of the feed for its origin.
        // Each rule ID is fresh, so no two logs share one.
        if (kind != u'R') log.ruleID = QUuid::createUuid();
        logs.append(log);
    }
    return logs;
}

// The store records a batch (newest first) and hands it to the sidebar, as a background run does.
void record(SidebarFixture &f, const QString &kinds)
{
    // Built once, because a second call would make different rule IDs and the store and the
    // sidebar would see different logs.
    const QList<OperationLog> logs = batch(kinds);
    // The store has to hold the batch before present runs, as the card's rows are counted over the
    // whole history.
    f.store.setLogs(logs + f.store.logs());
    f.controller.present(logs);
}

// Returns the optional rather than the bare feed, so that QCOMPARE gets the same type on both
// sides.
std::optional<SidebarActivityFeed> feed(int count, int rows)
{
    return SidebarActivityFeed{count, rows};
}

void press(QWindow &window, Qt::MouseButton button)
{
    // Sent rather than posted, so the event has passed through the application's event filters by
    // the time this returns, and the caller can check the card at once.
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// Shown and collapsed with the pointer away from it, a batch of three background rule operations presented.
void showCard(SidebarFixture &f)
{
    f.showAndApproach();
    record(f, QStringLiteral("BBB"));
    // Three rule logs in an otherwise empty history give a count of 3 and three rows, the state
    // the callers build on.
    QCOMPARE(f.controller.ui()->activity(), feed(3, 3));
}

} // namespace

// Cases that need a controller build their own fixture, so no feed or countdown carries over. They
// step time with f.advance and move the pointer with f.pointAt, which lets the edges of a
// countdown be pinned down closely.
class TestZavikSidebarActivity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void absorbing_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<std::optional<SidebarActivityFeed>>("into");
        QTest::addColumn<std::optional<SidebarActivityFeed>>("next");

        const std::optional<SidebarActivityFeed> none;
        // Manual logs must not create a feed with a count of zero; the result stays empty.
        QTest::newRow("manual logs, no feed") << "MM" << none << none;
        QTest::newRow("rule-less logs keep the feed") << "RR" << feed(2, 3) << feed(2, 3);
        // The manual log is skipped, so the count is 2. With no feed to extend, the rows come out
        // as 3 even though fewer logs count.
        QTest::newRow("first batch of two") << "BMB" << none << feed(2, 3);
        QTest::newRow("next batch of one") << "RB" << feed(2, 3) << feed(3, 3);
        // The count goes from 4 to 6 while the single row is kept: absorbing adds to the count and
        // doesn't work out the rows again.
        QTest::newRow("rows stay as they were") << "BB" << feed(4, 1) << feed(6, 1);
    }

    void absorbing()
    {
        QFETCH(QString, kinds);
        QFETCH(std::optional<SidebarActivityFeed>, into);
        QTEST(SidebarActivityFeed::absorbing(batch(kinds), into), "next");
    }

    // The count covers the new batch, the rows the whole history. In the last case the batch adds
    // 2, and with the four earlier logs the history holds six rule logs, yet three rows are
    // expected.
    void rowsCountTheWholeHistoryAndSizeTheCard_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<SidebarDockSide>("side");
        QTest::addColumn<std::optional<SidebarActivityFeed>>("shown");
        QTest::addColumn<QRectF>("rect");

        QTest::newRow("one on the right")
            << ""
            << "BMRMM" << SidebarDockSide::right << feed(1, 1) << QRectF(76, 11.5, 250, 125);
        // The mirror image of the right side: 56 to 306 here against 76 to 326 there, both
        // reflected about x = 191.
        QTest::newRow("one on the left") << "MM"
                                         << "BR" << SidebarDockSide::left << feed(1, 1) << QRectF(56, 11.5, 250, 125);
        // Two more rows add 68 to the height, from 125 to 193. Centred on y = 74 like the smaller
        // card it would start at -22.5; the expected top is 6.
        QTest::newRow("earlier runs count")
            << "BBBB"
            << "RBMRB" << SidebarDockSide::right << feed(2, 3) << QRectF(76, 6, 250, 193);
    }

    void rowsCountTheWholeHistoryAndSizeTheCard()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, kinds);
        QFETCH(SidebarDockSide, side);
        SidebarFixture f;
        f.store.setSidebarDockSide(side);
        // Stored but not presented, so these logs can affect the rows and not the count.
        f.store.setLogs(batch(earlier));
        f.showAndApproach();
        record(f, kinds);
        QTEST(f.controller.ui()->activity(), "shown");
        QTEST(*f.controller.activityRect(), "rect");
        QVERIFY(f.panel->region.contains(f.controller.activityRect()->center().toPoint()));
    }

    // Without a compositor the window shows only this region: the cards' rounded corners and the room beside
    // their tails would otherwise show black.
    void thePaintedRegionFollowsTheShapes_data()
    {
        // The text before the dash picks the card and a "left" ending picks the dock side.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<bool>("painted");
        // The activity card on the right: a body over 76…302 × 11.5…136.5 with corners of 16, its tail's tip at
        // (326, 74) against the notch.
        QTest::newRow("activity body") << "activity" << QPoint(189, 74) << true;
        // The corner's arc is centred on (92, 27.5); this point lies about 21 from it, beyond the
        // radius of 16.
        QTest::newRow("activity corner") << "activity" << QPoint(77, 13) << false;
        QTest::newRow("activity tail") << "activity" << QPoint(318, 74) << true;
        // Between the body's edge at 302 and the tip at 326, but 12 above the tail's middle line,
        // where the tail has already narrowed.
        QTest::newRow("beside the tail") << "activity" << QPoint(318, 62) << false;
        QTest::newRow("notch") << "activity" << QPoint(360, 74) << true;
        QTest::newRow("above the notch's curl") << "activity" << QPoint(328, 2) << false;
        QTest::newRow("left activity corner") << "activity-left" << QPoint(304, 13) << false;
        // The left card's tip is at x = 56, so this point is 8 in from it, as 318 is from 326 on
        // the right.
        QTest::newRow("left activity tail") << "activity-left" << QPoint(64, 74) << true;
        // The review card: a body over 0…226 × 105…265, its tail's tip at (250, 185).
        QTest::newRow("review body") << "review" << QPoint(113, 185) << true;
        QTest::newRow("review corner") << "review" << QPoint(1, 106) << false;
        QTest::newRow("review tail") << "review" << QPoint(244, 185) << true;
    }

    void thePaintedRegionFollowsTheShapes()
    {
        QFETCH(QString, state);
        QFETCH(QPoint, point);
        SidebarFixture f;
        // Has to come before syncFromStore, which passes the side on to the controller.
        if (state.endsWith(u"left")) f.store.setSidebarDockSide(SidebarDockSide::left);
        f.controller.syncFromStore();
        if (state.startsWith(u"activity")) {
            // Sets the feed directly, without present or any stored logs, since only the shape
            // matters here.
            f.controller.ui()->setActivity(SidebarActivityFeed{1, 1});
        } else {
            f.controller.ui()->setIsOpen(true);
            f.controller.ui()->setDetailCell(ZavikSidebarDetailCell::review);
        }
        QTEST(f.panel->painted.contains(point), "painted");
        // Holds for the unpainted points too: the region includes the corners and the room beside
        // the tail, while the painted part follows the outline and must stay within it.
        QVERIFY(f.panel->region.contains(point));
        QVERIFY(f.panel->painted.subtracted(f.panel->region).isEmpty());
    }

    void nothingBeforeThePanelOrForOtherBatches()
    {
        SidebarFixture f;
        // This log would count, but the panel isn't shown yet, so the batch is dropped rather than
        // kept for later.
        record(f, QStringLiteral("B"));
        QVERIFY(!f.controller.ui()->activity());

        f.showAndApproach();
        record(f, QStringLiteral("MR"));
        QVERIFY(!f.controller.ui()->activity());
        QVERIFY(!f.controller.areClickMonitorsInstalled());
    }

    // The countdown is 6500 ms. The batch at 2000 restarts it, so the card ends at 8500: still
    // there at 8499, gone one millisecond later. Without the restart it would end at 6500; if the
    // batch at 6000 restarted it too, it would last until 12500.
    void goneAfterItsCountdownRestartedByEachBatch()
    {
        SidebarFixture f;
        showCard(f);
        QVERIFY(f.controller.areClickMonitorsInstalled());
        f.advance(2000);
        record(f, QStringLiteral("B"));
        f.advance(4000);
        record(f, QStringLiteral("RM")); // changes nothing, the countdown included
        f.advance(2499);
        QCOMPARE(f.controller.ui()->activity(), feed(4, 3));
        f.advance(1);
        QVERIFY(!f.controller.ui()->activity());
        QVERIFY(!f.controller.areClickMonitorsInstalled());
    }

    void hoverHoldsTheCardAndLeavingGivesThreeSeconds()
    {
        SidebarFixture f;
        showCard(f);
        f.pointAt(f.controller.activityRect()->center());
        // Far beyond the 6500 ms countdown, so only the hover can be keeping the card.
        f.advance(20000);
        QVERIFY(f.controller.isHoveringActivity());
        QVERIFY(f.controller.ui()->activity());

        f.pointAt(empty);
        f.advance(30); // the next poll sees the pointer gone
        QVERIFY(!f.controller.isHoveringActivity());
        // The poll notices the pointer leaving within 30 ms and the three seconds run from then,
        // so the card ends between 3000 and 3030 ms after the move. The checks fall at 2980 and
        // 3040.
        f.advance(2950);
        QVERIFY(f.controller.ui()->activity());
        f.advance(60);
        QVERIFY(!f.controller.ui()->activity());
    }

    void theNotchTakesTheCardAway()
    {
        SidebarFixture f;
        showCard(f);
        f.pointAt(f.controller.activityRect()->center());
        f.advance(30);
        // Moving from the card to the notch opens the sidebar, which drops the feed and clears the
        // hover flag instead of holding the card for later.
        f.pointAt(onCollapsedNotch);
        f.advance(30);
        QVERIFY(f.controller.ui()->isOpen());
        QVERIFY(!f.controller.ui()->activity());
        QVERIFY(!f.controller.isHoveringActivity());
    }

    void anOpenSidebarHoldsTheCardUntilItFolds()
    {
        SidebarFixture f;
        f.showAndApproach();
        f.pointAt({300, 200}); // a file dragged over the notch opens it
        f.controller.handleDragStateChange(true);
        record(f, QStringLiteral("B"));
        QCOMPARE(f.controller.ui()->activity(), feed(1, 1));
        // The feed is kept, but while the sidebar is open the card has no rectangle, no countdown
        // and no click monitors.
        QVERIFY(!f.controller.activityRect());
        QVERIFY(!f.controller.isActivityDismissPending());
        QVERIFY(!f.controller.areClickMonitorsInstalled());
        f.advance(10000);

        f.controller.handleDragStateChange(false);
        f.pointAt(empty);
        f.advance(300); // folds a quarter second after the pointer left
        QVERIFY(!f.controller.ui()->isOpen());
        QVERIFY(f.controller.isActivityDismissPending());
        QVERIFY(f.controller.areClickMonitorsInstalled());
        // The countdown starts when the sidebar folds, about 250 to 280 ms after the pointer left,
        // and not when the batch came. The card therefore ends near 6750 to 6780; the checks fall
        // at 6700 and 6900.
        f.advance(6400);
        QVERIFY(f.controller.ui()->activity());
        f.advance(200);
        QVERIFY(!f.controller.ui()->activity());
    }

    void hidingDropsTheCard()
    {
        SidebarFixture f;
        showCard(f);
        f.store.setSidebarEnabled(false);
        // The setting alone isn't enough here; the controller takes it over in this call, which
        // also has to end the countdown and remove the monitors.
        f.controller.syncFromStore();
        QVERIFY(!f.controller.ui()->activity());
        QVERIFY(!f.controller.isActivityDismissPending());
        QVERIFY(!f.controller.areClickMonitorsInstalled());
    }

    void pressesInOurOtherWindowsDismiss_data()
    {
        QTest::addColumn<bool>("inSidebar");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::addColumn<bool>("dismissed");

        QTest::newRow("main window, left") << false << Qt::LeftButton << true;
        QTest::newRow("main window, right") << false << Qt::RightButton << true;
        QTest::newRow("main window, middle") << false << Qt::MiddleButton << false;
        // Presses in the sidebar's own window are exempt, or the card would vanish before its undo
        // could be used.
        QTest::newRow("the card's undo") << true << Qt::LeftButton << false;
    }

    void pressesInOurOtherWindowsDismiss()
    {
        QFETCH(bool, inSidebar);
        QFETCH(Qt::MouseButton, button);
        SidebarFixture f;
        QWindow sidebarWindow;
        QWindow mainWindow;
        showCard(f);
        f.panel->ownWindow = &sidebarWindow;
        press(inSidebar ? sidebarWindow : mainWindow, button);
        QTEST(!f.controller.ui()->activity().has_value(), "dismissed");
    }

    // These are raw button numbers, 2 for middle and 3 for right, and must not be mixed up with
    // Qt::MouseButton, where right is 2 and middle is 4.
    void pressesInOtherProgramsDismiss_data()
    {
        QTest::addColumn<quint32>("button");
        QTest::addColumn<bool>("onCard");
        QTest::addColumn<bool>("dismissed");

        QTest::newRow("left, elsewhere") << 1u << false << true;
        QTest::newRow("right, elsewhere") << 3u << false << true;
        QTest::newRow("middle") << 2u << false << false;
        QTest::newRow("a wheel step") << 4u << false << false;
        QTest::newRow("left, on the card") << 1u << true << false;
    }

    void pressesInOtherProgramsDismiss()
    {
        QFETCH(quint32, button);
        QFETCH(bool, onCard);
        SidebarFixture f;
        showCard(f);
        // The press below carries only a button, so whether it hits the card is decided by where
        // the pointer is.
        f.pointAt(onCard ? f.controller.activityRect()->center() : empty + QPointF(-400, 0));
        f.controller.outsideClickMonitor().press(button);
        QTEST(!f.controller.ui()->activity().has_value(), "dismissed");
    }

    void previewWaitsThenStays()
    {
        SidebarFixture f(true, true);
        f.store.setLogs(batch(QStringLiteral("MBM")));
        f.showAndApproach();
        f.controller.presentActivityPreviewIfRequested();
        // The sample card appears after 650 ms, so it must be absent at 649 and present one
        // millisecond later.
        f.advance(649);
        QVERIFY(!f.controller.ui()->activity());
        f.advance(1);
        // One of the three logs is a background log of a rule, hence one row, while the sample's
        // count is 3.
        QCOMPARE(f.controller.ui()->activity(), feed(3, 1));
        QVERIFY(f.controller.areClickMonitorsInstalled());
        // Well past the usual 6500 ms: the sample has no countdown and stays until it is
        // dismissed.
        f.advance(60000);
        QVERIFY(f.controller.ui()->activity());
        f.controller.dismissActivity();
        QVERIFY(!f.controller.ui()->activity());
    }

    void noPreviewWithoutTheArgument()
    {
        SidebarFixture f;
        f.showAndApproach();
        f.controller.presentActivityPreviewIfRequested();
        // Long past the 650 ms delay, so a preview that was merely late would show up.
        f.advance(5000);
        QVERIFY(!f.controller.ui()->activity());
    }
};

// Some cases create a QWindow, which needs a GUI application, so the guiless main wouldn't do.
QTEST_MAIN(TestZavikSidebarActivity)
#include "tst_zavik_sidebar_activity.moc"
