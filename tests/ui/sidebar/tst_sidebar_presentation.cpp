// The sidebar's decisions: the collapsed readout and its priority, the ring and readout colours, the drop
// hint, the orb's click-or-drag rule, and the notch and tail outlines.

#include "app/zavik_sidebar_ui_state.h"
#include "store/support_store_fixture.h"
#include "ui/sidebar/edge_palette.h"
#include "app/edge_shapes.h"
#include "ui/sidebar/sidebar_presentation.h"

#include <QTest>

// Lets the struct travel through the test table's QVariant columns; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(SidebarReadoutInputs)

namespace {

using Kind = SidebarRestReadout::Kind;

// Fills the struct by position, so the order of the arguments must match that of its fields. The
// default of 4 for today makes a fall-through easy to spot as "4".
SidebarReadoutInputs inputs(std::optional<int> activity, qsizetype plans, std::optional<double> trash,
                            std::optional<double> disk, qint64 today = 4)
{
    return {activity, plans, trash, disk, today};
}

// A new id for each call keeps several plans in one list distinct.
OrganizationPlan plan()
{
    OrganizationPlan made;
    made.id = QUuid::createUuid();
    return made;
}

} // namespace

class TestSidebarPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order tested is activity, pending plans, Trash, disk, then today's count, where the
    // first that qualifies wins.
    void theReadoutShowsWhatMattersMost_data()
    {
        QTest::addColumn<SidebarReadoutInputs>("given");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("value");
        // All the inputs qualify here, with 5 plans, Trash at 90 % and disk at 95 %, and the
        // activity still wins.
        QTest::newRow("just organised before pending") << inputs(2, 5, 0.9, 0.95) << int(Kind::justOrganized) << "+2";
        QTest::newRow("a feed of 0 falls through") << inputs(0, 5, {}, {}) << int(Kind::pending) << "5";
        QTest::newRow("Trash at exactly 80 %") << inputs({}, 0, 0.8, {}) << int(Kind::trashCritical) << "80%";
        // The threshold is held against the fraction, not the rounded text: 0.796 would print as
        // "80%" but lies under 0.8.
        QTest::newRow("Trash at 79.6 % is not critical") << inputs({}, 0, 0.796, {}) << int(Kind::today) << "4";
        // Trash wins by rank, although the disk is fuller and past its own threshold.
        QTest::newRow("Trash before disk") << inputs({}, 0, 0.85, 0.9) << int(Kind::trashCritical) << "85%";
        QTest::newRow("disk at exactly 90 %") << inputs({}, 0, 0.1, 0.9) << int(Kind::diskCritical) << "90%";
        // Today's count is the last resort, so it is shown even when it is 0.
        QTest::newRow("today with nothing") << inputs({}, 0, {}, {}, 0) << int(Kind::today) << "0";
    }
    void theReadoutShowsWhatMattersMost()
    {
        QFETCH(SidebarReadoutInputs, given);
        QFETCH(int, kind);
        QFETCH(QString, value);
        const SidebarRestReadout readout = SidebarReadouts::restReadout(given);
        QCOMPARE(int(readout.kind), kind);
        QCOMPARE(SidebarReadouts::restValue(readout), value);
    }

    void fractionsOfTrashAndDisk()
    {
        // The arguments are the bytes in the Trash, its limit and the volume's size. Without a
        // limit the volume is the measure, 50 / 1000; with one the limit is, 50 / 100; and 500 /
        // 100 is capped at 1.
        QCOMPARE(SidebarReadouts::trashFraction(50, std::nullopt, 1000), 0.05);
        QCOMPARE(SidebarReadouts::trashFraction(50, 100, 1000), 0.5);
        QCOMPARE(SidebarReadouts::trashFraction(500, 100, 1000), 1.0);
        // A limit of 0 gives no fraction, even with the volume known.
        QCOMPARE(SidebarReadouts::trashFraction(50, 0, 1000), std::nullopt);
        // The fallback to the volume needs a size above 0, or there is nothing to divide by.
        QCOMPARE(SidebarReadouts::trashFraction(50, std::nullopt, 0), std::nullopt);
        // Takes total and available bytes, and gives the used share: (1000 - 250) / 1000.
        QCOMPARE(SidebarReadouts::diskFraction(1000, 250), 0.75);
        QCOMPARE(SidebarReadouts::diskFraction(0, 0), std::nullopt);
        QCOMPARE(SidebarReadouts::percentText(0.796), QStringLiteral("80%"));
        // Rounds to the nearest whole per cent with halves going up, so 0.5 % reads as 1 %.
        QCOMPARE(SidebarReadouts::percentText(0.005), QStringLiteral("1%"));
    }

    void coloursSwitchAtTheThresholds()
    {
        // Both limits, 0.5 and 0.8, belong to the more urgent colour.
        QCOMPARE(SidebarReadouts::ringColor(0.49), EdgePalette::ringAdequate());
        QCOMPARE(SidebarReadouts::ringColor(0.5), EdgePalette::ringWatch());
        QCOMPARE(SidebarReadouts::ringColor(0.79), EdgePalette::ringWatch());
        QCOMPARE(SidebarReadouts::ringColor(0.8), EdgePalette::ringCritical());
        // A count of 0 is drawn fainter than a real one.
        QCOMPARE(SidebarReadouts::restValueColor({Kind::today, 0}), EdgePalette::inkSecondary());
        QCOMPARE(SidebarReadouts::restValueColor({Kind::today, 1}), EdgePalette::inkPrimary());
        QCOMPARE(SidebarReadouts::restValueColor({Kind::pending, 1}), EdgePalette::accent());
        QCOMPARE(SidebarReadouts::restValueColor({Kind::diskCritical, 0.95}), EdgePalette::ringCritical());
    }

    void theOrbClicksUnder4PointsAndDragsFrom4()
    {
        QVERIFY(!SidebarReadouts::isOrbDrag(3, 0));
        // The straight-line distance counts: 2.1 each way is about 2.97, a click, while 3 each way
        // is about 4.24, a drag, though neither axis alone reaches 4.
        QVERIFY(!SidebarReadouts::isOrbDrag(2.1, 2.1));
        QVERIFY(SidebarReadouts::isOrbDrag(0, 4));
        QVERIFY(SidebarReadouts::isOrbDrag(-3, -3));
    }

    // The presentation on a real store: the Trash sum, the cells, the hint and the status chip.
    void followsTheStoreAndTheUIState()
    {
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.setAppLanguage(ZavikLanguage::english);
        // Fixed at the start because the accessible label and the toggling at the end both build
        // on a stopped automation.
        store.setIsBackgroundAutomationRunning(false);
        ZavikSidebarUIState ui;
        SidebarPresentation presentation;
        presentation.setStore(&store);
        presentation.setUi(&ui);
        QCOMPARE(presentation.restLabel(), QStringLiteral("Organized Today"));
        QCOMPARE(presentation.hintText(), QStringLiteral("Drop folders here"));
        // Cell 3 is the disk; it shows a dash until the volume's size is known.
        QCOMPARE(presentation.ringCells().at(3).toMap().value(QStringLiteral("value")).toString(),
                 QString(QChar(0x2014)));

        TrashRecord big, small;
        big.byteSize = 700;
        small.byteSize = 150;
        store.setTrashRecords({big, small});
        ui.setVolumeTotalBytes(1000);
        ui.setVolumeAvailableBytes(50);
        // 700 + 150 = 850, which is 85 % of the volume of 1000. The disk is at 95 % with 50 left,
        // yet the readout stays with the Trash.
        QCOMPARE(presentation.trashTotalBytes(), 850);
        QCOMPARE(presentation.restValue(), QStringLiteral("85%"));
        QCOMPARE(presentation.restLabel(), QStringLiteral("Trash"));
        const QVariantMap trash = presentation.ringCells().at(2).toMap();
        QCOMPARE(trash.value(QStringLiteral("value")).toString(), QStringLiteral("85%"));
        QCOMPARE(trash.value(QStringLiteral("ringColor")).value<QColor>(), EdgePalette::ringCritical());
        QCOMPARE(presentation.ringCells().at(3).toMap().value(QStringLiteral("value")).toString(),
                 QStringLiteral("95%"));

        store.setPlans({plan(), plan(), plan()});
        // Joins the automation's status and the readout with a full-width comma, which the
        // expected text has to match. Three pending plans now outrank the Trash.
        QCOMPARE(presentation.restAccessibleLabel(), QStringLiteral("Stopped，Pending Review 3"));
        ui.setActivity(SidebarActivityFeed{2, 1});
        QCOMPARE(presentation.restValue(), QStringLiteral("+2"));
        QCOMPARE(presentation.restLabel(), QStringLiteral("Just organized"));
        QVERIFY(presentation.isActivityShowing());

        ui.setIsDropTargeted(true);
        QCOMPARE(presentation.hintText(), QStringLiteral("Release to Whitelist"));
        ui.setFeedbackMessage(QStringLiteral("Added 2 whitelisted folders"));
        // The drop target is still set here, so this shows that feedback goes before the release
        // hint.
        QCOMPARE(presentation.hintText(), QStringLiteral("Added 2 whitelisted folders"));
        QCOMPARE(presentation.hintColor(), EdgePalette::accent());

        ui.setIsOpen(true);
        ui.setDetailCell(ZavikSidebarDetailCell::review);
        // On the right edge the card takes x 0 to 250 and the open notch the 132 after it; docked
        // left, the notch moves to 0 and the card starts at 132.
        QCOMPARE(presentation.cardRect(), QRectF(0, 105, 250, 160));
        QCOMPARE(presentation.orbCenter(), QPointF(367, 480));
        store.setSidebarDockSide(SidebarDockSide::left);
        QCOMPARE(presentation.notchRect(), QRectF(0, 0, 132, 480));
        QCOMPARE(presentation.cardRect().x(), 132.0);

        presentation.toggleAutomation();
        // The toggle acts on the store itself, and the status text is read back from there.
        QVERIFY(store.isBackgroundAutomationRunning());
        QCOMPARE(presentation.statusText(), QStringLiteral("Running"));
        presentation.toggleAutomation();
        QVERIFY(!store.isBackgroundAutomationRunning());
    }

    void theNotchOutline()
    {
        // Radii that fit the rectangle come back unchanged.
        const EdgeNotchShape::Radii radii = EdgeNotchShape::effectiveRadii(132, 480, 15, 18);
        QCOMPARE(radii.curl, 15.0);
        QCOMPARE(radii.corner, 18.0);
        const QPainterPath right = EdgeNotchShape{SidebarDockSide::right, 15, 18}.path(QRectF(0, 0, 132, 480));
        QCOMPARE(right.boundingRect(), QRectF(0, 0, 132, 480));
        // The body spans top 15 to bottom 465 at its rounded side; the curls reach the edge's full height.
        QVERIFY(right.contains(QPointF(2, 240)) && !right.contains(QPointF(2, 14)));
        // Concave curls: below the top one and above the bottom one, out of their circles.
        QVERIFY(right.contains(QPointF(131.5, 8)) && right.contains(QPointF(131.5, 472)));
        // Both points lie within the bounding rectangle but outside the outline, so a plain
        // rectangle would fail here.
        QVERIFY(!right.contains(QPointF(118, 1)) && !right.contains(QPointF(131, 1)));
        const QPainterPath left = EdgeNotchShape{SidebarDockSide::left, 15, 18}.path(QRectF(0, 0, 132, 480));
        // The left outline is the right one mirrored, x becoming 132 - x. Comparing whole paths
        // also fixes the order of their elements.
        QCOMPARE(left, QTransform(-1, 0, 0, 1, 132, 0).map(right));
        const EdgeNotchShape leftShape{SidebarDockSide::left, 15, 18};
        // An origin other than 0, 0 has to shift the outline and leave its form alone.
        QCOMPARE(leftShape.path(QRectF(10, 20, 132, 480)), left.translated(10, 20));

        // For 20 by 30, the corner of 50 is first cut to 20 / 2 = 10, the curl of 40 to the 10
        // left of the width, then the corner to (30 - 2 * 10) / 2 = 5.
        const EdgeNotchShape::Radii clamped = EdgeNotchShape::effectiveRadii(20, 30, 40, 50);
        // The corner first halves to the width, the curl takes what is left, the corner what the curls leave.
        QCOMPARE(clamped.curl, 10.0);
        QCOMPARE(clamped.corner, 5.0);
        // Negative radii count as 0 rather than turning the outline inside out.
        QCOMPARE(EdgeNotchShape::effectiveRadii(132, 480, -3, -4).curl, 0.0);
        QCOMPARE(EdgeNotchShape::effectiveRadii(132, 480, -3, -4).corner, 0.0);
    }

    void theCardTail()
    {
        // QPainterPath stores a cubic curve as three elements, two control points and the end.
        // Element 0 is thus the start, 3 the tip, where the first curve ends, and 6 the end of the
        // second.
        const QPainterPath tail = EdgeCardTail{true, 0}.path(QRectF(0, 0, 24, 28));
        QCOMPARE(QPointF(tail.elementAt(0)), QPointF(0, 0));
        // The control point lies at 0.58 of the width, 13.92 of 24, and 3.36 above the middle.
        QCOMPARE(QPointF(tail.elementAt(2)), QPointF(13.92, 14 - 0.12 * 28));
        QCOMPARE(QPointF(tail.elementAt(3)), QPointF(24, 14));
        QCOMPARE(QPointF(tail.elementAt(6)), QPointF(0, 28));
        const QPainterPath moved = EdgeCardTail{true, 5}.path(QRectF(0, 0, 24, 28));
        // The second field slides the whole tail along the card's side, tip included.
        QCOMPARE(moved, tail.translated(0, 5));
        const EdgeCardTail leftTail{false, 0};
        // Pointing left, the tip lies at x 0, still at half the height.
        QCOMPARE(QPointF(leftTail.path(QRectF(0, 0, 24, 28)).elementAt(3)), QPointF(0, 14));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in this source file,
// not in a header.
QTEST_MAIN(TestSidebarPresentation)
#include "tst_sidebar_presentation.moc"
