/*
 * Checks the presentation behind the sidebar's detail card for the overview, review, Trash and
 * disk cells. The helper Card wires a chain: store and UI state feed a SidebarPresentation, and
 * the card presentation reads that for the cell it is given. Tests change the store or the UI
 * state at one end and read titles, rows, the meter and signals at the other. Window and refresh
 * calls are recorded as strings, so the routing of a click is compared as an ordered list.
 */
#include "store/support_store_fixture.h"
#include "ui/sidebar/edge_palette.h"
#include "ui/sidebar/sidebar_card_presentation.h"
#include "ui/support_row_fields.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

// Binary, 2^30 bytes, because the Trash limit's gb unit counts the same way. With 10^9 here, 2 of
// 8 would come out near 0.233 instead of 0.25.
constexpr qint64 gibibyte = 1'073'741'824;

// A card over a store and the sidebar's state, with the window and store calls written down.
struct Card {
    StoreFixture fixture;
    // Bound to the fixture's store, so it must stay declared after `fixture`: members are
    // initialised in the order of their declaration.
    ZavikStore &store = *fixture.store;
    ZavikSidebarUIState ui;
    SidebarPresentation sidebar;
    SidebarCardPresentation card;
    QStringList calls;

    explicit Card(ZavikSidebarDetailCell cell)
    {
        store.setAppLanguage(ZavikLanguage::english);
        // The sidebar gets its sources before the card gets the sidebar, and the cell number comes
        // after that, so the card's cell is chosen with everything behind it in place.
        sidebar.setStore(&store);
        sidebar.setUi(&ui);
        card.setSidebar(&sidebar);
        card.setCellNumber(int(cell));
        SidebarCalls recorded;
        recorded.showMainWindow = [this](AppSection section) {
            calls.append(QStringLiteral("main window ") + zavik::rawValue(section));
        };
        // Only noted down: the Trash records a test has set are not read anew.
        recorded.refreshTrashRecords = [this](ZavikStore &) { calls.append(QStringLiteral("refresh Trash")); };
        card.setCalls(recorded);
    }

    // Both figures are in gibibytes. The policy is read, changed and written back, so its other
    // settings stay as they were, and the one record replaces whatever records the store held.
    void limitTrash(qint64 limitGibibytes, qint64 usedGibibytes)
    {
        CleanupPolicy policy = store.cleanupPolicy();
        policy.trashSizeLimitEnabled = true;
        policy.trashMaximumSizeValue = limitGibibytes;
        policy.trashMaximumSizeUnit = TrashSizeLimitUnit::gb;
        store.setCleanupPolicy(policy);
        TrashRecord record;
        record.byteSize = usedGibibytes * gibibyte;
        store.setTrashRecords({record});
    }
};

OrganizationPlan planOf(const QString &ruleName)
{
    OrganizationPlan plan;
    OrganizationRule rule;
    rule.name = ruleName;
    plan.rule = rule;
    return plan;
}

} // namespace

class TestSidebarCardPresentation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachCellHasItsShape_data()
    {
        QTest::addColumn<ZavikSidebarDetailCell>("cell");
        QTest::addColumn<QString>("title");
        QTest::addColumn<double>("tailOffset");
        QTest::addColumn<bool>("openButton");
        QTest::addColumn<QString>("action"); // empty: no action row
        QTest::addColumn<bool>("tappable");

        // Only the overview has an open button and a shifted tail. An empty action stands for no
        // action row; the overview can still be tapped, whereas the disk card offers nothing to
        // act on.
        QTest::newRow("overview") << ZavikSidebarDetailCell::overview << "Overview" << -121.0 << true << "" << true;
        QTest::newRow("review") << ZavikSidebarDetailCell::review << "Pending Review" << 0.0 << false << "Open Review"
                                << true;
        QTest::newRow("Trash") << ZavikSidebarDetailCell::trash << "Trash" << 0.0 << false << "Trash Cleanup" << true;
        QTest::newRow("disk") << ZavikSidebarDetailCell::disk << "Disk" << 0.0 << false << "" << false;
    }

    void eachCellHasItsShape()
    {
        QFETCH(ZavikSidebarDetailCell, cell);
        QFETCH(QString, action);
        Card f(cell);
        QTEST(f.card.title(), "title");
        QTEST(f.card.tailOffset(), "tailOffset");
        QTEST(f.card.showsOpenButton(), "openButton");
        QCOMPARE(f.card.hasActionRow(), !action.isEmpty());
        // The title is compared only where there is a row to carry it.
        if (!action.isEmpty()) QCOMPARE(f.card.actionTitle(), action);
        QTEST(f.card.isTappable(), "tappable");
    }

    void routing_data()
    {
        QTest::addColumn<ZavikSidebarDetailCell>("cell");
        QTest::addColumn<bool>("trashPanelShown");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<int>("flagChanges");

        // Writes a call the same way the recorder in Card does; the two wordings must be kept
        // alike.
        const auto window = [](AppSection section) {
            return QStringLiteral("main window ") + zavik::rawValue(section);
        };
        QTest::newRow("overview") << ZavikSidebarDetailCell::overview << false
                                  << QStringList{window(AppSection::dashboard)} << 0;
        QTest::newRow("review") << ZavikSidebarDetailCell::review << false << QStringList{window(AppSection::organize)}
                                << 0;
        // The records are refreshed before the window opens, and the panel's flag goes from false
        // to true, which makes one signal.
        QTest::newRow("Trash") << ZavikSidebarDetailCell::trash << false
                               << QStringList{"refresh Trash", window(AppSection::rules)} << 1;
        // The calls are the same, but the flag is already true, so setting it again must not be
        // announced.
        QTest::newRow("Trash panel already shown")
            << ZavikSidebarDetailCell::trash << true << QStringList{"refresh Trash", window(AppSection::rules)} << 0;
        QTest::newRow("disk") << ZavikSidebarDetailCell::disk << false << QStringList() << 0;
    }

    void routing()
    {
        QFETCH(ZavikSidebarDetailCell, cell);
        QFETCH(bool, trashPanelShown);
        Card f(cell);
        // Set before the spy exists, so this change is not counted among the flag changes.
        f.store.setIsTrashPanelPresented(trashPanelShown);
        QSignalSpy flag(&f.store, &ZavikStore::isTrashPanelPresentedChanged);
        f.card.perform();
        QTEST(f.calls, "calls");
        QTEST(int(flag.size()), "flagChanges");
        // The flag ends true if it was true before or if the Trash cell was used; no cell clears
        // it.
        QCOMPARE(f.store.isTrashPanelPresented(), trashPanelShown || cell == ZavikSidebarDetailCell::trash);
    }

    void reviewFollowsThePlans()
    {
        Card f(ZavikSidebarDetailCell::review);
        QCOMPARE(f.card.emptyLine(), QStringLiteral("Nothing to review"));
        QSignalSpy changed(&f.card, &SidebarCardPresentation::changed);
        f.store.setPlans({planOf("A"), planOf("B"), planOf("B")});
        // Asks for at least one signal, not for an exact number. The rows that follow show the
        // larger group first, B with 2 before A with 1, although A's plan came first.
        QVERIFY(!changed.isEmpty());
        QCOMPARE(field(f.card.valueRows(), QStringLiteral("name")), (QStringList{"B", "A"}));
        QCOMPARE(field(f.card.valueRows(), QStringLiteral("value")), (QStringList{"2", "1"}));
    }

    void trashMeterFollowsTheLimit_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QColor>("color");

        // The rows show which colour holds at a fraction: 0.25 is still adequate, 0.5 already
        // counts as watch and 0.8 as critical.
        QTest::newRow("a quarter") << qint64(2) << 0.25 << EdgePalette::ringAdequate();
        QTest::newRow("half") << qint64(4) << 0.5 << EdgePalette::ringWatch();
        QTest::newRow("0.8 of ten") << qint64(8) << 0.8 << EdgePalette::ringCritical();
        QTest::newRow("over the limit stays full") << qint64(12) << 1.0 << EdgePalette::ringCritical();
    }

    void trashMeterFollowsTheLimit()
    {
        QFETCH(qint64, used);
        Card f(ZavikSidebarDetailCell::trash);
        // A used size of 8 is measured against 10, to give 0.8; the others are measured against 8.
        // 12 of 8 would be 1.5, and the fraction is held at 1.
        f.limitTrash(used == 8 ? 10 : 8, used);
        QVERIFY(f.card.hasMeter());
        QTEST(f.card.meterFraction(), "fraction");
        QTEST(f.card.meterColor(), "color");
        QCOMPARE(field(f.card.valueRows(), QStringLiteral("name")), (QStringList{"Items", "Total size", "Limit"}));
    }

    void diskReadsTheVolume()
    {
        Card f(ZavikSidebarDetailCell::disk);
        // Nothing has been set for the volume yet, so the card says so and has no meter.
        QCOMPARE(f.card.emptyLine(), QStringLiteral("Unknown"));
        QVERIFY(!f.card.hasMeter());
        f.ui.setVolumeTotalBytes(500'000'000'000);
        f.ui.setVolumeAvailableBytes(125'000'000'000);
        QCOMPARE(field(f.card.valueRows(), QStringLiteral("value")), (QStringList{"375.00 GB", "125.00 GB"}));
        QCOMPARE(f.card.meterFraction(), 0.75);
        // The view supplies the track's width and the card works out the fill: 4 * 0.75 = 3.
        f.card.setMeterTrackWidth(4);
        QCOMPARE(f.card.meterFillWidth(), 3.0);
    }

    // The sidebar announces every change of the store and its state; the card tells the view only of those
    // that change what it shows, and the meter's track only redraws the meter.
    void tellsOnlyOfItsOwnChanges()
    {
        Card f(ZavikSidebarDetailCell::disk);
        f.ui.setVolumeTotalBytes(500'000'000'000);
        f.ui.setVolumeAvailableBytes(125'000'000'000);
        // The spies start after the volume is set, so both counts begin at zero with the disk card
        // already filled.
        QSignalSpy changed(&f.card, &SidebarCardPresentation::changed);
        QSignalSpy meter(&f.card, &SidebarCardPresentation::meterChanged);

        // Neither value appears on the disk card. The sidebar passes both changes on, and the card
        // has to hold them back.
        f.store.setIsBackgroundAutomationRunning(!f.store.isBackgroundAutomationRunning());
        f.ui.setIsOpen(true);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(meter.size(), 0);

        // A new track width moves the fill to 100 * 0.75 = 75 but alters no text, so only
        // meterChanged is sent.
        f.card.setMeterTrackWidth(100);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(meter.size(), 1);
        QCOMPARE(f.card.meterFillWidth(), 75.0);

        // Half of the volume is now free: rows and fraction both change, so each signal is sent
        // once more and the fill is 100 * 0.5 = 50.
        f.ui.setVolumeAvailableBytes(250'000'000'000);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(meter.size(), 2);
        QCOMPARE(f.card.meterFillWidth(), 50.0);

        // Another cell means other content, hence one more change; the review card has no meter.
        f.card.setCellNumber(int(ZavikSidebarDetailCell::review));
        QCOMPARE(changed.size(), 2);
        QVERIFY(!f.card.hasMeter());
    }
};

QTEST_MAIN(TestSidebarCardPresentation)
#include "tst_sidebar_card_presentation.moc"
