// The sidebar's controller on a stand-in window, a pointer the test moves and timers on a manual clock:
// opening and folding on hover, the poll rate, drops, readouts, placement and the grip drag.

#include "app/edge_geometry.h"
#include "app/support_sidebar_fixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <cmath>

using namespace Qt::StringLiterals;

// Drives the sidebar controller through a fixture: a test sets the store, pointer or screen list,
// calls the controller or advances the manual clock, then reads the UI state, the fake panel and
// the store. syncFromStore builds, shows or hides the panel from the stored settings, and hover
// polling starts and stops with it. For hover, a moved pointer counts only once an advance lets a
// poll tick run, so the length of an advance is part of what is tested.
class TestZavikSidebarController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row has all three conditions true and the others each turn off a single one, so a
    // failing row names the condition at fault.
    void aPanelOnlyWhenEnabledOnboardedAndOnX11_data()
    {
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("x11");
        QTest::addColumn<bool>("shown");
        QTest::newRow("all") << true << true << true << true;
        QTest::newRow("before onboarding") << false << true << true << false;
        QTest::newRow("switched off") << true << false << true << false;
        QTest::newRow("Wayland") << true << true << false << false;
    }
    void aPanelOnlyWhenEnabledOnboardedAndOnX11()
    {
        QFETCH(bool, onboarded);
        QFETCH(bool, enabled);
        QFETCH(bool, x11);
        QFETCH(bool, shown);
        SidebarFixture f(onboarded);
        f.store.setSidebarEnabled(enabled);
        f.windowSystem = x11;
        f.controller.syncFromStore();
        QCOMPARE(f.panel != nullptr, shown);
        QCOMPARE(f.controller.isHoverPolling(), shown);
        if (!shown) return;
        QVERIFY(f.panel->visible && f.panel->overFullscreen);
        // Switched off: hidden and kept, the poll stops; a second sync shows the same panel.
        FakePanel *first = f.panel;
        f.store.setSidebarEnabled(false);
        f.controller.syncFromStore();
        QVERIFY(!first->visible && !f.controller.isHoverPolling());
        f.store.setSidebarEnabled(true);
        f.controller.syncFromStore();
        QVERIFY(f.panel == first && first->visible);
    }

    // Opening needs one poll tick on the notch, while folding waits 250 ms from the tick that
    // finds the pointer gone. The 30 ms advance runs that tick; 249 ms later the sidebar is still
    // open and 1 ms more folds it.
    void opensOnTheNotchAndFoldsAQuarterSecondAfterLeaving()
    {
        SidebarFixture f;
        f.showAndApproach();
        QVERIFY(f.controller.isHoverPollFast());
        QVERIFY(!f.controller.ui()->isOpen());
        f.pointAt(onCollapsedNotch);
        f.advance(30);
        QVERIFY(f.controller.ui()->isOpen());
        // Set here so that the last check can show that folding clears the detail cell.
        f.controller.ui()->setDetailCell(ZavikSidebarDetailCell::review);

        f.pointAt(empty);
        f.advance(30);
        QVERIFY(f.controller.isCollapsePending());
        f.advance(249);
        QVERIFY(f.controller.ui()->isOpen());
        f.advance(1);
        QVERIFY(!f.controller.ui()->isOpen());
        QCOMPARE(f.controller.ui()->detailCell(), std::nullopt);
    }

    // The return is seen within 200 ms, before the 250 ms delay is up, and must cancel it: the
    // further 1000 ms would be ample for a timer left running to fold the sidebar.
    void comingBackWithinTheDelayKeepsItOpen()
    {
        SidebarFixture f;
        f.showAndApproach();
        f.pointAt(onCollapsedNotch);
        f.advance(30);
        f.pointAt(empty);
        f.advance(30);
        f.pointAt({300, 400}); // on the open notch
        f.advance(200);
        QVERIFY(!f.controller.isCollapsePending());
        f.advance(1000);
        QVERIFY(f.controller.ui()->isOpen());
    }

    // The orb neither opens nor folds: it holds the sidebar as it is, 17.9 points from its centre too.
    void theOrbHoldsTheSidebar()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        const QPointF collapsedOrb = EdgeGeometry::orbCenter(SidebarDockSide::right, false);
        f.pointAt(collapsedOrb + QPointF(-17.9, 0));
        f.advance(300);
        QVERIFY(!f.controller.ui()->isOpen());
        f.pointAt(onCollapsedNotch);
        f.advance(30);
        // The orb's centre depends on whether the sidebar is open, so it is asked for again after
        // opening.
        const QPointF openOrb = EdgeGeometry::orbCenter(SidebarDockSide::right, true);
        f.pointAt(openOrb + QPointF(0, 17.9)); // below the notch, still on the orb
        f.advance(5000);
        QVERIFY(f.controller.ui()->isOpen());
        f.pointAt(openOrb + QPointF(0, 18)); // exactly 18 away: off the orb
        f.advance(30);
        QVERIFY(f.controller.isCollapsePending());
        f.advance(250);
        QVERIFY(!f.controller.ui()->isOpen());
    }

    void thePollSlowsFarFromThePanel_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("fast");
        QTest::newRow("79 points") << 79.0 << true;
        QTest::newRow("81 points") << 81.0 << false;
    }
    void thePollSlowsFarFromThePanel()
    {
        QFETCH(double, distance);
        QFETCH(bool, fast);
        SidebarFixture f;
        f.controller.syncFromStore();
        const QRectF frame = f.panel->frame();
        // Starting 40 points away puts the poll in fast mode, after at most one slow tick of 200
        // ms. The 81 row then has to switch back to slow, which shows within 30 ms because the
        // poll is still fast at that moment.
        f.pointer = QPointF(frame.left() - 40, frame.center().y());
        f.advance(200);
        QVERIFY(f.controller.isHoverPollFast());
        f.pointer = QPointF(frame.left() - distance, frame.center().y());
        f.advance(30);
        QCOMPARE(f.controller.isHoverPollFast(), fast);
        // Slow ticks come every 0.2 s and put the unmanaged window back on top; fast ones do not.
        const int raises = f.panel->raises;
        f.advance(200);
        QCOMPARE(f.panel->raises, raises + (fast ? 0 : 1));
    }

    void aFileDragOpensItAndADropWhitelists()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        f.controller.handleDragStateChange(true);
        QVERIFY(f.controller.ui()->isOpen() && f.controller.ui()->isDropTargeted());
        const QString desktop = f.folder(QStringLiteral("Desktop"));
        // Opening for writing creates the empty file, and the temporary closes it at once. The
        // file should exist, since a drag of a missing one is refused.
        QFile(desktop + QStringLiteral("/a.pdf")).open(QIODevice::WriteOnly);
        f.controller.handleDragStateChange(false);
        QVERIFY(f.controller.handleDrop({QUrl::fromLocalFile(desktop + QStringLiteral("/a.pdf"))}));
        QCOMPARE(f.controller.ui()->feedbackMessage(), QStringLiteral("Added the containing folder instead"));
        QCOMPARE(f.store.folderWhitelist().size(), 1);
        QCOMPARE(f.store.folderWhitelist().first().value, desktop);
    }

    // The count is what the whitelist gained, not what was dropped.
    void theFeedbackCountsFoldersAdded()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        const QList<QUrl> two{QUrl::fromLocalFile(f.folder(QStringLiteral("a"))),
                              QUrl::fromLocalFile(f.folder(QStringLiteral("b")))};
        QVERIFY(f.controller.handleDrop(two));
        QCOMPARE(f.controller.ui()->feedbackMessage(), QStringLiteral("Added 2 whitelisted folders"));
        // The same folders dropped 1 s later add nothing, yet the drop is accepted and replaces
        // the message. If the first 2.4 s kept running, they would clear the new message 1.4 s
        // after the second drop, before the 2399 ms checked below.
        f.advance(1000);
        QVERIFY(f.controller.handleDrop(two));
        QCOMPARE(f.controller.ui()->feedbackMessage(), QStringLiteral("Added 0 whitelisted folders"));
        // The second message lasts 2.4 s from the second drop.
        f.advance(2399);
        QVERIFY(f.controller.ui()->feedbackMessage());
        f.advance(1);
        QCOMPARE(f.controller.ui()->feedbackMessage(), std::nullopt);
    }

    // The refused rows hold URLs that are not local files, the root folder, or a path that does
    // not exist. The last row mixes a web link with a folder: one usable item is enough.
    void onlyLocalItemsOpenItForADrop_data()
    {
        QTest::addColumn<QStringList>("dragged"); // "folder", "file", "root", "gone" name local items
        QTest::addColumn<bool>("accepted");
        QTest::newRow("a web link") << QStringList{u"https://example.com/report.pdf"_s} << false;
        QTest::newRow("several web links") << QStringList{u"https://a.example/"_s, u"ftp://b.example/x"_s} << false;
        QTest::newRow("a mail address") << QStringList{u"mailto:ana@example.com"_s} << false;
        QTest::newRow("the root folder") << QStringList{u"root"_s} << false;
        QTest::newRow("a file that is gone") << QStringList{u"gone"_s} << false;
        QTest::newRow("a folder") << QStringList{u"folder"_s} << true;
        QTest::newRow("a file, for its folder") << QStringList{u"file"_s} << true;
        QTest::newRow("a web link and a folder") << QStringList{u"https://example.com/"_s, u"folder"_s} << true;
    }

    // A drag that brings nothing the whitelist can take neither opens the sidebar nor offers to take it.
    void onlyLocalItemsOpenItForADrop()
    {
        QFETCH(QStringList, dragged);
        QFETCH(bool, accepted);
        SidebarFixture f;
        f.controller.syncFromStore();
        const QString folder = f.folder(u"Projects"_s);
        QFile(folder + u"/notes.txt"_s).open(QIODevice::WriteOnly);
        QList<QUrl> urls;
        // The data function has no fixture folders to point at, so its rows carry names that
        // become local URLs here; other strings are parsed as URLs.
        for (const QString &item : dragged) {
            if (item == u"folder") urls.append(QUrl::fromLocalFile(folder));
            else if (item == u"file") urls.append(QUrl::fromLocalFile(folder + u"/notes.txt"_s));
            else if (item == u"root") urls.append(QUrl::fromLocalFile(u"/"_s));
            else if (item == u"gone") urls.append(QUrl::fromLocalFile(folder + u"/gone.txt"_s));
            else urls.append(QUrl(item));
        }
        QCOMPARE(f.controller.handleDragEnter(urls), accepted);
        QCOMPARE(f.controller.ui()->isOpen(), accepted);
        QCOMPARE(f.controller.ui()->isDropTargeted(), accepted);
    }

    // A refused drop returns false and leaves neither a message nor a whitelist entry, unlike a
    // repeated drop of known folders, which is accepted and reports 0.
    void aDropOfNothingUsableIsRefused()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        QVERIFY(!f.controller.handleDrop({QUrl::fromLocalFile(QStringLiteral("/"))}));
        QVERIFY(!f.controller.handleDrop({QUrl(QStringLiteral("https://example.com/"))}));
        QCOMPARE(f.controller.ui()->feedbackMessage(), std::nullopt);
        QVERIFY(f.store.folderWhitelist().isEmpty());
    }

    // A round takes 530 ms: 30 to open, then 500 to notice the pointer gone and wait out the 250
    // ms delay. Both openings fall within 15 s, so the trash is scanned once while the volume is
    // read twice. After 15000 ms more the next opening scans again.
    void openingRescansTheTrashAtMostEvery15Seconds()
    {
        SidebarFixture f;
        f.showAndApproach();
        for (int opening = 0; opening < 2; ++opening) {
            f.pointAt(onCollapsedNotch);
            f.advance(30);
            f.pointAt(empty);
            f.advance(500);
        }
        QCOMPARE(f.trashRefreshes, 1);
        QCOMPARE(f.volumeReads, 2);
        QCOMPARE(f.controller.ui()->volumeTotalBytes(), 1000);
        QCOMPARE(f.controller.ui()->volumeAvailableBytes(), 250);
        f.advance(15000);
        f.pointAt(onCollapsedNotch);
        f.advance(30);
        QCOMPARE(f.trashRefreshes, 2);
    }

    // Points are in the panel's own 382 by 498 area, not on the screen. Docked right, the
    // collapsed shape keeps to the right edge: at y 10, x 330 is inside and 300 outside. Opened
    // with a detail, it reaches x 10 at y 200 but not at y 20.
    void theRegionsFollowTheState()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        const QRegion collapsed = f.panel->region;
        QVERIFY(collapsed.contains(QPoint(330, 10)) && !collapsed.contains(QPoint(300, 10)));
        QVERIFY(collapsed.contains(QPoint(367, 160)) && !collapsed.contains(QPoint(100, 300)));
        f.controller.handleDragStateChange(true);
        f.controller.ui()->setDetailCell(ZavikSidebarDetailCell::trash);
        const QRegion open = f.panel->region;
        QVERIFY(open.contains(QPoint(260, 470)) && open.contains(QPoint(10, 200)));
        QVERIFY(!open.contains(QPoint(10, 20)));
        // No sync follows this change, so the controller has to react to the store itself and
        // rebuild the region for the left side.
        f.store.setSidebarDockSide(SidebarDockSide::left);
        QVERIFY(f.panel->region.contains(QPoint(10, 470)) && !f.panel->region.contains(QPoint(370, 10)));
    }

    void theOrbOpensTheSettingsOverTheDashboard()
    {
        SidebarFixture f;
        f.controller.openSettings();
        QVERIFY(f.store.isSettingsWindowPresented());
        QCOMPARE(f.shownSections, QList<AppSection>{AppSection::dashboard});
    }

    // Ratio 0 is the lowest place and 1 the highest: top = 369 - ratio * 361, so 0.5 gives 188.5.
    // Values outside 0 to 1 are clamped, 1.7 to a top of 8 and -0.2 to 369. NaN, which fails
    // ordered comparisons, counts as 0.
    void placementFollowsTheStoredRatio_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("top");
        QTest::newRow("0.5") << 0.5 << 188.5;
        QTest::newRow("1.7") << 1.7 << 8.0;
        QTest::newRow("-0.2") << -0.2 << 369.0;
        QTest::newRow("NaN") << std::nan("") << 369.0;
    }
    void placementFollowsTheStoredRatio()
    {
        QFETCH(double, ratio);
        QFETCH(double, top);
        SidebarFixture f;
        f.store.setSidebarVerticalRatio(ratio);
        f.controller.syncFromStore();
        QCOMPARE(f.panel->frame(), QRectF(1058, top, 382, 498));
    }

    // The primary is the laptop, second in the list, so falling back to the first entry would be
    // noticed: 1440 - 382 = 1058. Once the monitor's number is stored, the panel goes to that
    // screen's right edge, 1440 + 1920 - 382 = 2978.
    void aScreenThatIsGoneGivesWayToThePrimary()
    {
        SidebarFixture f;
        f.screens = {{monitor, laptop}, std::nullopt, 1};
        f.store.setSidebarScreenNumber(sidebarScreenNumber(QStringLiteral("DP-9")));
        f.controller.syncFromStore();
        QCOMPARE(f.panel->frame().left(), 1058.0);
        f.store.setSidebarScreenNumber(sidebarScreenNumber(monitor.name));
        f.controller.refreshPlacement();
        QCOMPARE(f.panel->frame().left(), 1440.0 + 1920 - 382);
    }

    // Across the midline the panel changes sides at once; ratio and screen are written at the drag end.
    void aGripDragMovesMirrorsAndSnaps_data()
    {
        QTest::addColumn<double>("belowTopAnchor");
        QTest::addColumn<double>("top");
        QTest::newRow("20 below the top anchor: snaps") << 20.0 << 16.0;
        QTest::newRow("30 below: stays") << 30.0 << 46.0;
    }
    void aGripDragMovesMirrorsAndSnaps()
    {
        QFETCH(double, belowTopAnchor);
        QFETCH(double, top);
        SidebarFixture f;
        f.controller.syncFromStore();
        const double startTop = f.panel->frame().top();
        // The first change only records where pointer and panel start, so the panel stays put; the
        // next one moves it by the pointer's offset.
        f.pointer = QPointF(1400, 300);
        f.controller.gripDragChanged();
        QCOMPARE(f.panel->frame().top(), startTop);
        // From a start top of 188.5, 20 below the anchor at 16 means a top of 36, so the pointer
        // moves up 152.5 to y 147.5. Its x of 600 is left of 720, the middle of the 1440 wide
        // screen, which flips the side.
        f.pointer = QPointF(600, 300 + (16 + belowTopAnchor - startTop));
        f.controller.gripDragChanged();
        QCOMPARE(f.store.sidebarDockSide(), SidebarDockSide::left);
        QCOMPARE(f.panel->frame(), QRectF(0, 16 + belowTopAnchor, 382, 498));
        QCOMPARE(f.store.sidebarVerticalRatio(), 0.5);
        // The settings follow the side change and sync the sidebar: the drag keeps the panel.
        f.controller.syncFromStore();
        QCOMPARE(f.panel->frame(), QRectF(0, 16 + belowTopAnchor, 382, 498));
        f.controller.gripDragEnded();
        QCOMPARE(f.panel->frame(), QRectF(0, top, 382, 498));
        // The placement formula turned round: a top of 16 stores 353 / 361, about 0.978, and 46
        // stores 323 / 361, about 0.895. The ratio is taken after snapping.
        QCOMPARE(f.store.sidebarVerticalRatio(), (369 - top) / 361);
        QCOMPARE(f.store.sidebarScreenNumber(), sidebarScreenNumber(laptop.name));
        // Placed again from what was stored: where it was left.
        f.controller.refreshPlacement();
        QCOMPARE(f.panel->frame().top(), top);
    }

    // A height of 514 is just the 498 of the panel with 8 above and below, so the highest and
    // lowest top are both 8. The ratio would divide by that empty range; 0 is stored instead.
    void aScreenWithoutRoomPersistsZero()
    {
        SidebarFixture f;
        f.screens = {{{QStringLiteral("small"), QRectF(0, 0, 800, 514), QRectF(0, 0, 800, 514)}}, std::nullopt, 0};
        f.controller.syncFromStore();
        f.controller.persist(f.panel->frame(), f.screens.screens.first(), SidebarDockSide::right, false);
        QCOMPARE(f.store.sidebarVerticalRatio(), 0.0);
        QCOMPARE(f.panel->frame().top(), 8.0);
    }

    // stop drops the panel, where switching off only hides it, so the next sync makes another and
    // places it from the stored settings.
    void stopLetsALaterSyncBuildANewPanel()
    {
        SidebarFixture f;
        f.controller.syncFromStore();
        f.controller.stop();
        QVERIFY(!f.controller.panel() && !f.controller.isHoverPolling());
        f.controller.syncFromStore();
        QVERIFY(f.controller.panel() && f.panel->visible);
        QCOMPARE(f.panel->frame(), QRectF(1058, 188.5, 382, 498));
    }

    // The mask clears the top bit: 2166136261 is above the largest int, 2147483647, and becomes
    // 18652613. The number is therefore never negative.
    void aScreenNumberIsA31BitHashOfTheName()
    {
        QCOMPARE(sidebarScreenNumber(QString()), int(2166136261u & 0x7FFFFFFF));
        QVERIFY(sidebarScreenNumber(QStringLiteral("eDP-1")) != sidebarScreenNumber(QStringLiteral("HDMI-1")));
        QVERIFY(sidebarScreenNumber(QStringLiteral("HDMI-1")) >= 0);
    }
};

QTEST_MAIN(TestZavikSidebarController)
#include "tst_zavik_sidebar_controller.moc"
