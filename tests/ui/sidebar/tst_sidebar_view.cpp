// The edge sidebar's view in each state a user meets it: collapsed with each readout, open, under a file
// drag, with a drop's feedback, on either edge; in every reviewed look.

#include "app/zavik_sidebar_ui_state.h"
#include "ui/support_item_lookup.h"
#include "ui/sidebar/support_sidebar_view.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QTest>

namespace {


OrganizationPlan plan()
{
    OrganizationPlan made;
    made.id = QUuid::createUuid();
    return made;
}

// Sets the store and the UI state up for one named state.
void arrange(const QString &state, ZavikStore &store, ZavikSidebarUIState &ui)
{
    ui.setVolumeTotalBytes(1000);
    ui.setVolumeAvailableBytes(400);
    if (state.contains(u"pending")) store.setPlans({plan(), plan(), plan()});
    if (state.contains(u"trash")) {
        TrashRecord record;
        record.byteSize = 850;
        store.setTrashRecords({record});
    }
    if (state.contains(u"disk")) ui.setVolumeAvailableBytes(50);
    if (state.contains(u"organized")) ui.setActivity(SidebarActivityFeed{3, 1});
    if (state.contains(u"open")) {
        ui.setIsOpen(true);
        store.setIsBackgroundAutomationRunning(true);
    }
    if (state.contains(u"targeted")) ui.setIsDropTargeted(true);
    if (state.contains(u"feedback")) ui.setFeedbackMessage(QStringLiteral("/home/mira/Desktop"));
    if (state.contains(u"left")) store.setSidebarDockSide(SidebarDockSide::left);
}

} // namespace

class TestSidebarView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { ViewHarness::failOnAnyWarning(); }

    void states_data()
    {
        QTest::addColumn<ViewLook>("look");
        QTest::addColumn<QString>("state");
        const QStringList states{"collapsed-today",
                                 "collapsed-pending",
                                 "collapsed-trash",
                                 "collapsed-disk",
                                 "collapsed-organized",
                                 "collapsed-targeted",
                                 "open",
                                 "open-targeted",
                                 "open-feedback",
                                 "open-left",
                                 "collapsed-left"};
        for (const ViewLook &look : reviewedLooks())
            for (const QString &state : states)
                QTest::newRow(qPrintable(state + u'-' + look.suffix())) << look << state;
    }
    void states()
    {
        QFETCH(ViewLook, look);
        QFETCH(QString, state);
        ZavikSidebarUIState ui; // outlives the view that reads it
        ViewHarness view(look);
        arrange(state, view.store(), ui);
        QQuickItem *root = loadSidebarView(view, ui);
        QVERIFY(root);
        auto *notch = root->findChild<QQuickItem *>(QStringLiteral("sidebarNotch"));
        QVERIFY(notch);
        const bool open = state.startsWith(u"open");
        QCOMPARE(notch->width(), open ? 132.0 : 56.0);
        QCOMPARE(notch->x(), state.contains(u"left") ? 0.0 : 382.0 - notch->width());
        if (open) {
            auto *hint = root->findChild<QQuickItem *>(QStringLiteral("dropHintText"));
            QVERIFY(hint && hint->isVisible());
        } else {
            QVERIFY(root->findChild<QQuickItem *>(QStringLiteral("restValue"))->isVisible());
        }
        view.screenshot(QStringLiteral("sidebar"), state);
        const QStringList faults = view.userFacingFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
    }

    // Hovering a ring cell shows its card; the orb's drawing follows the pointer.
    void aHoveredCellChoosesTheCard()
    {
        ZavikSidebarUIState ui;
        ViewHarness view;
        ui.setIsOpen(true);
        QQuickItem *root = loadSidebarView(view, ui);
        QVERIFY(root);
        auto *cell = find(root, "ringCell1");
        QVERIFY(cell);
        const QPointF centre = cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2));
        QTest::mouseMove(&view.window(), centre.toPoint());
        auto *card = root->findChild<QQuickItem *>(QStringLiteral("sidebarDetailCard"));
        QVERIFY(view.settleUntil([&] {
            return ui.detailCell() == std::optional(ZavikSidebarDetailCell::review) && card->isVisible() &&
                   QRectF(card->x(), card->y(), card->width(), card->height()) == QRectF(0, 105, 250, 160);
        }));
    }

    void outlineChangesAtOnceWhereCut_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::newRow("with a compositor") << false;
        QTest::newRow("cut to its outline") << true;
    }

    // A window cut to what it draws (no compositor) shows black wherever its outline reaches past what is
    // drawn: there the notch opens at once rather than unfolding, and the resting orb keeps its disc under the
    // arc; with a compositor the notch unfolds and the orb rests as its arc alone.
    void outlineChangesAtOnceWhereCut()
    {
        QFETCH(bool, cut);
        ZavikSidebarUIState ui;
        ui.setIsCutToShape(cut);
        ViewHarness view;
        QQuickItem *root = loadSidebarView(view, ui);
        QVERIFY(root);
        ui.setIsOpen(true);
        view.advanceAnimations(std::chrono::milliseconds(32));
        QCOMPARE(find(root, "sidebarNotch")->width() == 132.0, cut);
        QCOMPARE(find(root, "orbDisc")->opacity(), cut ? 1.0 : 0.0);
        view.settleAnimations();
        QCOMPARE(find(root, "sidebarNotch")->width(), 132.0);
    }
};

ZAVIK_VIEW_TEST_MAIN(TestSidebarView)
#include "tst_sidebar_view.moc"
