// The sidebar's real window on an X server (run under xvfb-run with the xcb platform): the input shape the
// server holds is the controller's regions, without a compositor the window is cut to what it draws (the
// orb to its disc, not to the circle that takes the pointer) and its views know it, the
// window bypasses the window manager while it is to show over full-screen windows, and as a managed window it
// asks to be sticky and kept off taskbars and pagers. The screen as the X server shows it, collapsed and
// opened by the pointer, is saved to the screenshots folder. Monitors of presses elsewhere share the
// server's one selection of them.

#include "app/edge_geometry.h"
#include "app/outside_click_monitor.h"
#include "app/sidebar_panel_window.h"
#include "app/sidebar_window_system.h"
#include "app/x11_window_reads.h"
#include "app/zavik_sidebar_controller.h"
#include "store/support_store_fixture.h"
#include "ui/shell/store_singleton.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_update_service_fixture.h"

#include <QCursor>
#include <QGuiApplication>
#include <QMimeData>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

using namespace X11WindowReads;

QRegion inputShape(const QWindow &window)
{
    return shape(window, XCB_SHAPE_SK_INPUT);
}

// Whether this client has raw button presses of the master devices selected on the root window.
bool selectsRawButtonPresses()
{
    xcb_connection_t *x = connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    const std::unique_ptr<xcb_input_xi_get_selected_events_reply_t, decltype(&free)> reply(
        xcb_input_xi_get_selected_events_reply(x, xcb_input_xi_get_selected_events(x, root), nullptr), &free);
    if (!reply) return false;
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(reply.get()); masks.rem;
         xcb_input_event_mask_next(&masks))
        if (masks.data->deviceid == XCB_INPUT_DEVICE_ALL_MASTER && masks.data->mask_len > 0 &&
            (xcb_input_event_mask_mask(masks.data)[0] & XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS))
            return true;
    return false;
}

} // namespace

class SidebarWindowCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowOnX11()
    {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(SidebarWindowSystem::isSupported());
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.startUp();
        store.setHasCompletedPermissionOnboarding(true);
        store.setSidebarEnabled(true);
        UpdateServiceFixture updates;
        StoreSingleton::setInstance(&store);
        UpdateServiceSingleton::setInstance(updates.service.get());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        SidebarPanelWindow *window = nullptr;
        ZavikSidebarController controller({&store, fixture.time.timers(), fixture.time.clock(),
                                           [] { return QPointF(QCursor::pos()); }, &SidebarScreenList::current,
                                           &SidebarWindowSystem::isSupported,
                                           [&engine, &window](ZavikSidebarController &owner) {
                                               auto made = std::make_unique<SidebarPanelWindow>(engine, owner);
                                               window = made.get();
                                               return std::unique_ptr<SidebarPanel>(std::move(made));
                                           }});
        controller.syncFromStore();
        QVERIFY(window && window->window());
        QQuickWindow &shown = *window->window();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(overrideRedirect(shown));
        QCOMPARE(inputShape(shown), controller.inputRegion());
        saveScreen(shown, QStringLiteral("sidebar-x11-collapsed"));
        // No compositor runs here: below the notch only the orb's disc shows, not the whole circle that takes
        // the pointer, and the views are told so.
        QVERIFY(controller.ui()->isCutToShape());
        const QPoint orb = EdgeGeometry::orbCenter(SidebarDockSide::right, false).toPoint();
        QVERIFY(shape(shown, XCB_SHAPE_SK_BOUNDING).contains(orb + QPoint(0, 8)));
        QVERIFY(inputShape(shown).contains(orb + QPoint(-4, 16)));
        QVERIFY(!shape(shown, XCB_SHAPE_SK_BOUNDING).contains(orb + QPoint(-4, 16)));

        // The pointer on the notch opens it at the next tick.
        QCursor::setPos(shown.geometry().topRight() + QPoint(-20, 60));
        fixture.time.advance(200);
        QVERIFY(controller.ui()->isOpen());
        QCOMPARE(inputShape(shown), controller.inputRegion());
        saveScreen(shown, QStringLiteral("sidebar-x11-open"));
        QCursor::setPos(QPoint(10, 10));
        fixture.time.advance(500);
        QVERIFY(!controller.ui()->isOpen());

        // A web link dragged onto the folded sidebar is refused there and then; a local folder opens it.
        const QPoint notch(shown.width() - 20, 60);
        QMimeData link;
        link.setUrls({QUrl(QStringLiteral("https://example.com/report.pdf"))});
        QDragEnterEvent linkEnters(notch, Qt::CopyAction, &link, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown, &linkEnters);
        QVERIFY(!linkEnters.isAccepted());
        QVERIFY(!controller.ui()->isOpen() && !controller.ui()->isDropTargeted());
        QDragLeaveEvent linkLeaves;
        QCoreApplication::sendEvent(&shown, &linkLeaves);
        QMimeData folder;
        folder.setUrls({QUrl::fromLocalFile(QDir::homePath())});
        QDragEnterEvent folderEnters(notch, Qt::CopyAction, &folder, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&shown, &folderEnters);
        QVERIFY(folderEnters.isAccepted());
        QVERIFY(controller.ui()->isOpen() && controller.ui()->isDropTargeted());
        QDragLeaveEvent folderLeaves;
        QCoreApplication::sendEvent(&shown, &folderLeaves);
        QVERIFY(!controller.ui()->isDropTargeted());

        controller.handleDragStateChange(true);
        controller.ui()->setDetailCell(ZavikSidebarDetailCell::overview);
        QCOMPARE(inputShape(shown), controller.inputRegion());
        QVERIFY(inputShape(shown).contains(QPoint(10, 200)));
        // No compositor runs here: the overview card's rounded corner is cut away, its body kept.
        const QRect card = controller.detailCardRect()->toAlignedRect();
        const QRegion bounding = shape(shown, XCB_SHAPE_SK_BOUNDING);
        QVERIFY(bounding.contains(card.center()));
        QVERIFY(!bounding.contains(card.topLeft() + QPoint(1, 1)));

        store.setSidebarOverFullscreen(false);
        controller.syncFromStore();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        QVERIFY(!overrideRedirect(shown));
        const QByteArrayList states = netWmStates(shown);
        for (const char *state : {"_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
            QVERIFY2(states.contains(state), state);
        QCOMPARE(inputShape(shown), controller.inputRegion());

        controller.stop();
        UpdateServiceSingleton::setInstance(nullptr);
    }

    // The sidebar's activity card and the quick panel can watch at once: one stopping leaves the other's
    // presses coming.
    void clickMonitorsShareOneSelection()
    {
        OutsideClickMonitor card;
        OutsideClickMonitor panel;
        QVERIFY(card.watch([](QPoint) { return false; }));
        QVERIFY(panel.watch([](QPoint) { return false; }));
        card.stop();
        QVERIFY(selectsRawButtonPresses());
        QVERIFY(card.watch([](QPoint) { return false; }));
        panel.stop();
        QVERIFY(selectsRawButtonPresses());
        card.stop();
        QVERIFY(!selectsRawButtonPresses());
    }
};

QTEST_MAIN(SidebarWindowCheck)
#include "sidebar_window_check.moc"
