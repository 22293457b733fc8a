// The quick panel's real window on an X server without a compositing manager (run under xvfb-run with the
// xcb platform): it is cut to its rounded card, so its corners do not show black, also after it grew with
// its content, its material is opaque, as nothing is drawn behind it, its edge and corners are drawn against
// its own ground (nothing it shows is mixed with the window's clear pixels, which would show dark), and it
// asks to be left off taskbars and pagers; in light and dark. The screen as the X server shows it is saved
// to the screenshots folder.

#include "app/status_quick_panel_controller.h"
#include "app/x11_window_reads.h"
#include "store/support_store_fixture.h"
#include "ui/kit/color_scheme.h"
#include "ui/shell/store_singleton.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_update_service_fixture.h"

#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

using namespace X11WindowReads;

class QuickPanelWindowCheck : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWindowOnX11_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void theWindowOnX11()
    {
        QFETCH(bool, dark);
        ZavikColorScheme::shared().force(dark, std::nullopt);
        const auto restore = qScopeGuard([] { ZavikColorScheme::shared().force(std::nullopt, std::nullopt); });
        const QString look = QString::fromLatin1(QTest::currentDataTag());
        const QString missing = uncompositedX11Missing();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        StoreFixture fixture;
        ZavikStore &store = *fixture.store;
        store.startUp();
        UpdateServiceFixture updates;
        StoreSingleton::setInstance(&store);
        UpdateServiceSingleton::setInstance(updates.service.get());
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        StatusQuickPanelDependencies dependencies{&store, &engine, [] {}, [] {}, [] { return false; }, [] {}};
        dependencies.makeTimer = fixture.time.timers();
        dependencies.now = fixture.time.clock();
        StatusQuickPanelController controller(std::move(dependencies));
        // Opened from the main window's header, as where no tray shows Zavik.
        controller.toggleBelow(QRect(600, 10, 90, 28));
        QQuickWindow *panel = controller.panelWindow();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel));
        QStringList faults = roundedPanelFaults(*panel);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        saveScreen(*panel, QStringLiteral("quick-panel-x11-") + look);

        // A rule pinned while it is open adds a section: the cut follows the taller card.
        const int before = panel->height();
        OrganizationRule rule;
        rule.name = QStringLiteral("Invoices");
        rule.isPinnedToMenuBar = true;
        store.setRules({rule});
        QTRY_VERIFY(panel->height() > before + 40);
        // The window reads its new size before the server confirms it, which is when its scene takes it.
        QTRY_COMPARE(panel->contentItem()->height(), qreal(panel->height()));
        faults = roundedPanelFaults(*panel);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u" | ")));
        saveScreen(*panel, QStringLiteral("quick-panel-x11-pinned-") + look);

        controller.stop();
        UpdateServiceSingleton::setInstance(nullptr);
    }
};

QTEST_MAIN(QuickPanelWindowCheck)
#include "quick_panel_window_check.moc"
