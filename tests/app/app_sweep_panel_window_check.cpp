// The App Sweep panel's real window on an X server without a compositing manager (run under xvfb-run with
// the xcb platform): it is cut to its rounded card, so its corners do not show black, its material is
// opaque, and it asks to be left off taskbars and pagers, also when it is shown again for the next review.
// The screen as the X server shows it is saved to the screenshots folder.

#include "app/x11_window_reads.h"
#include "app/zavik_app_sweep_panel_controller.h"
#include "store/support_store_fixture.h"
#include "ui/shell/store_singleton.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

using namespace X11WindowReads;

namespace {

// What a removed editor left behind in the home folder.
AppSweepReviewState review()
{
    AppResidualItem settings;
    settings.url = QUrl::fromLocalFile(QStringLiteral("/home/u/.config/org.example.EditorPro"));
    settings.byteSize = 48'200;
    settings.locationKind = AppResidualItem::LocationKind::preferences;
    settings.matchConfidence = AppResidualMatchConfidence::high;
    settings.matchReason = AppResidualMatchReason::exactBundleIdentifier;
    AppSweepReviewState made;
    made.appName = QStringLiteral("Editor Pro");
    made.records = {{QStringLiteral("org.example.EditorPro"), QStringLiteral("Editor Pro"), {settings}}};
    return made;
}

} // namespace

class AppSweepPanelWindowCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowOnX11()
    {
        const QString missing = uncompositedX11Missing();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        StoreSingleton::setInstance(&store);
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        ZavikAppSweepPanelController controller(store, engine);

        // Shown, skipped, and shown again for the next review: the window manager sees it mapped twice.
        for (const QString &showing : {QStringLiteral("first"), QStringLiteral("again")}) {
            store.setAppSweepReview(review());
            controller.show();
            QQuickWindow *panel = controller.window();
            QVERIFY(panel);
            QVERIFY(QTest::qWaitForWindowExposed(panel));
            const QStringList faults = roundedPanelFaults(*panel);
            QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
            saveScreen(*panel, QStringLiteral("app-sweep-panel-x11-") + showing);

            auto *skip = panel->findChild<QQuickItem *>(QStringLiteral("skip"));
            QVERIFY(skip);
            QMetaObject::invokeMethod(skip, "clicked");
            QTRY_VERIFY(!panel->isVisible());
        }
    }
};

QTEST_MAIN(AppSweepPanelWindowCheck)
#include "app_sweep_panel_window_check.moc"
