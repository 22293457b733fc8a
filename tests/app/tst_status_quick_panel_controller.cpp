// The tray item: created or removed with the preference, its tooltip and icons, the blink while
// background automation runs (on a manual clock), its context menu, and the quick panel it opens and closes
// (on real offscreen windows and the same manual clock).

#include "app/status_quick_panel_controller.h"
#include "store/support_store_fixture.h"
#include "ui/shell/store_singleton.h"
#include "ui/shell/update_service_singleton.h"
#include "ui/support_update_service_fixture.h"
#include "ui/tray/quick_panel_window_calls.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Zavik_UiPlugin)

namespace {

struct Tray {
    StoreFixture fixture;
    ZavikStore &store = *fixture.store;
    UpdateServiceFixture updates;
    QQmlEngine engine;
    QStringList calls;
    bool canCheck = true;
    QPoint pointer{600, 10};
    std::unique_ptr<StatusQuickPanelController> controller;

    explicit Tray(bool isBackgroundAgent = false, const QString &desktop = {})
    {
        store.startUp();
        StoreSingleton::setInstance(&store);
        UpdateServiceSingleton::setInstance(updates.service.get());
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        StatusQuickPanelDependencies dependencies{
            &store,
            &engine,
            [this] { calls << QStringLiteral("main"); },
            [this] { calls << QStringLiteral("check"); },
            [this] { return canCheck; },
            [this] { calls << QStringLiteral("quit"); },
            isBackgroundAgent,
            fixture.time.timers(),
            desktop,
        };
        dependencies.now = fixture.time.clock();
        dependencies.pointer = [this] { return pointer; };
        controller = std::make_unique<StatusQuickPanelController>(std::move(dependencies));
    }
    ~Tray()
    {
        controller.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UpdateServiceSingleton::setInstance(nullptr);
    }
    QList<QAction *> entries() { return controller->contextMenu().actions(); }
    QQuickWindow *panel() const { return controller->panelWindow(); }
    bool panelShown() const { return panel() && panel()->isVisible(); }
    // The next turn of the event loop, where a close without the fade ends.
    static void nextTurn() { QCoreApplication::sendPostedEvents(); }
};

} // namespace

class TestStatusQuickPanelController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Any warning fails, but the offscreen platform's notes that it cannot raise a window, fade one or host a
    // tray.
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(
            "^(?!This plugin does not support (raise|setting window opacity)|QObject::connect: No such signal "
            "QPlatformNativeInterface::systemTrayWindowChanged)")));
    }

    void itemFollowsThePreferenceAtSync()
    {
        Tray t;
        t.store.setKeepMenuBarItemVisible(true);
        t.controller->syncStatusItemVisibility();
        QSystemTrayIcon *item = t.controller->statusItem();
        QVERIFY(item);
        QCOMPARE(item->toolTip(), QStringLiteral("Zavik"));
        QVERIFY(!item->icon().isNull());
        // A second sync keeps the item it has.
        t.controller->syncStatusItemVisibility();
        QCOMPARE(t.controller->statusItem(), item);

        // Only the sync points read the preference.
        t.store.setKeepMenuBarItemVisible(false);
        QVERIFY(t.controller->statusItem());
        t.controller->syncStatusItemVisibility();
        QVERIFY(!t.controller->statusItem());
    }

    // Zavik's own mark from the program's resources, whatever the icon theme: full colour (a green tile to
    // its edges), or on the desktops whose trays draw symbolic icons the light one-colour folder.
    void ownIconWhateverTheTheme_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<bool>("symbolic");
        QTest::newRow("KDE") << QStringLiteral("KDE") << false;
        QTest::newRow("Cinnamon") << QStringLiteral("X-Cinnamon") << false;
        QTest::newRow("not named") << QString() << false;
        QTest::newRow("GNOME") << QStringLiteral("GNOME") << true;
        QTest::newRow("GNOME on Ubuntu") << QStringLiteral("ubuntu:GNOME") << true;
        QTest::newRow("Pantheon") << QStringLiteral("Pantheon") << true;
    }
    void ownIconWhateverTheTheme()
    {
        QFETCH(QString, desktop);
        QFETCH(bool, symbolic);
        QCOMPARE(trayIconStyle(desktop), symbolic ? TrayIconStyle::symbolic : TrayIconStyle::colour);
        const QString themeBefore = QIcon::themeName();
        QIcon::setThemeName(QStringLiteral("no-such-theme"));
        Tray t(false, desktop);
        t.store.setKeepMenuBarItemVisible(true);
        t.controller->syncStatusItemVisibility();
        QVERIFY(t.controller->statusItem());
        const QImage image = t.controller->statusItem()->icon().pixmap(18, 18).toImage();
        QIcon::setThemeName(themeBefore);
        QCOMPARE(image.size(), QSize(18, 18));
        QVERIFY(QColor(image.pixel(9, 7)).lightness() > 200); // the folder
        const QColor corner = image.pixelColor(9, 16);
        if (symbolic) {
            QCOMPARE(corner.alpha(), 0);
        } else {
            QVERIFY(corner.alpha() > 200);
            QVERIFY(corner.green() > corner.red() + 40);
        }
    }

    void menuEntriesAct()
    {
        Tray t;
        t.controller->syncStatusItemVisibility();
        const QList<QAction *> entries = t.entries();
        QCOMPARE(entries.size(), 4);
        QVERIFY(entries.at(2)->isSeparator());
        entries.at(0)->trigger();
        entries.at(1)->trigger();
        entries.at(3)->trigger();
        QCOMPARE(t.calls, (QStringList{"main", "check", "quit"}));
    }

    void menuTextsAndUpdateEntry_data()
    {
        QTest::addColumn<bool>("isBackgroundAgent");
        QTest::addColumn<bool>("canCheck");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("can check") << false << true << true;
        QTest::newRow("updater busy") << false << false << false;
        QTest::newRow("background agent") << true << true << false;
    }
    void menuTextsAndUpdateEntry()
    {
        QFETCH(bool, isBackgroundAgent);
        QFETCH(bool, canCheck);
        QFETCH(bool, enabled);
        Tray t(isBackgroundAgent);
        t.canCheck = canCheck;
        t.store.setAppLanguage(ZavikLanguage::german);
        Q_EMIT t.controller->contextMenu().aboutToShow();
        const QList<QAction *> entries = t.entries();
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Zavik öffnen"));
        QCOMPARE(entries.at(1)->isEnabled(), enabled);
        QVERIFY(!entries.at(3)->text().isEmpty());
        QVERIFY(entries.at(3)->text() != QStringLiteral("退出 Zavik"));
        QVERIFY(!entries.at(3)->shortcut().isEmpty());

        // Texts follow the language each time the menu opens.
        t.store.setAppLanguage(ZavikLanguage::english);
        Q_EMIT t.controller->contextMenu().aboutToShow();
        QCOMPARE(entries.at(0)->text(), QStringLiteral("Open Zavik"));
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Check for Updates…"));
        QCOMPARE(entries.at(3)->text(), QStringLiteral("Quit Zavik"));
    }

    void blinksOnlyWhileAutomationRuns()
    {
        Tray t;
        t.store.setIsBackgroundAutomationRunning(false);
        t.controller->syncStatusItemVisibility();
        t.controller->installAutomationStateObserver();
        t.controller->installAutomationStateObserver();
        t.controller->restartBlinkTimer();
        QVERIFY(!t.controller->isBlinking());
        const qint64 openIcon = t.controller->statusItem()->icon().cacheKey();

        // The change arrives on a later turn; installed twice, it still restarts once.
        t.store.setIsBackgroundAutomationRunning(true);
        QVERIFY(!t.controller->isBlinking());
        QCoreApplication::sendPostedEvents();
        QVERIFY(t.controller->isBlinking());

        t.fixture.time.advance(3399);
        QVERIFY(!t.controller->isStatusIconBlinkClosed());
        t.fixture.time.advance(1);
        QVERIFY(t.controller->isStatusIconBlinkClosed());
        QVERIFY(t.controller->statusItem()->icon().cacheKey() != openIcon);
        t.fixture.time.advance(160);
        QVERIFY(!t.controller->isStatusIconBlinkClosed());
        QCOMPARE(t.controller->statusItem()->icon().cacheKey(), openIcon);
        // And again every 3.4 s.
        t.fixture.time.advance(3240);
        QVERIFY(t.controller->isStatusIconBlinkClosed());

        t.store.setIsBackgroundAutomationRunning(false);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!t.controller->isBlinking());
        QVERIFY(!t.controller->isStatusIconBlinkClosed());
        t.fixture.time.advance(10'000);
        QVERIFY(!t.controller->isStatusIconBlinkClosed());
    }

    // Centred on the anchor and 8 px inside the area; below an anchor in the top half, above one in the
    // bottom half; the right margin wins on a screen narrower than the panel; rounded to whole pixels.
    void panelPosition_data()
    {
        QTest::addColumn<QRect>("anchor");
        QTest::addColumn<std::optional<QRect>>("area");
        QTest::addColumn<QPoint>("origin");
        const std::optional<QRect> screen = QRect(0, 28, 1920, 1052);
        QTest::newRow("icon in a top panel, at the right edge")
            << QRect(1800, 2, 24, 24) << screen << QPoint(1920 - 306 - 8, 32);
        QTest::newRow("pointer, half a pixel rounded") << QRect(600, 10, 1, 1) << screen << QPoint(448, 17);
        QTest::newRow("icon in a bottom panel")
            << QRect(900, 1056, 24, 24) << std::optional<QRect>(QRect(0, 0, 1920, 1052)) << QPoint(759, 650);
        QTest::newRow("at the left edge") << QRect(0, 2, 24, 24) << screen << QPoint(8, 32);
        QTest::newRow("narrow screen") << QRect(100, 2, 24, 24) << std::optional<QRect>(QRect(0, 0, 300, 600))
                                       << QPoint(300 - 306 - 8, 32);
        QTest::newRow("no screen known") << QRect(100, 100, 20, 20) << std::optional<QRect>() << QPoint(-43, 126);
        QTest::newRow("header button, window low on the screen")
            << QRect(40, 700, 32, 28) << screen << QPoint(8, 700 - 6 - 400);
    }
    void panelPosition()
    {
        QFETCH(QRect, anchor);
        QFETCH(std::optional<QRect>, area);
        QFETCH(QPoint, origin);
        QCOMPARE(StatusQuickPanelController::position(QSize(306, 400), anchor, area), origin);
    }

    // A click opens a new transparent, frameless panel of at least 306 px that fades in; a second click fades
    // it out, and it goes 100 ms later with its view model.
    void clickToggles()
    {
        Tray t;
        t.controller->syncStatusItemVisibility();
        t.controller->handleStatusItemClick(QSystemTrayIcon::Trigger);
        QVERIFY(t.panelShown());
        QQuickWindow *panel = t.panel();
        QVERIFY(panel->flags().testFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
        QCOMPARE(panel->color(), QColor(Qt::transparent));
        QVERIFY(panel->width() >= StatusQuickPanelController::minimumPanelWidth);
        QVERIFY(panel->height() > 300);
        // The tray tells no geometry offscreen: the panel hangs under the pointer.
        QCOMPARE(panel->y(), t.pointer.y() + 1 + StatusQuickPanelController::anchorGap);
        QVERIFY(t.controller->viewModel());

        t.controller->handleStatusItemClick(QSystemTrayIcon::Trigger);
        t.fixture.time.advance(99);
        QVERIFY(t.panelShown());
        t.fixture.time.advance(1);
        QVERIFY(!t.panelShown());
        QVERIFY(!t.controller->viewModel());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!t.panel());

        t.controller->handleStatusItemClick(QSystemTrayIcon::Trigger);
        QVERIFY(t.panelShown());
    }

    // The menu takes the panel's place at once, whether the tray reports the right click or only shows the
    // exported menu.
    void menuClosesThePanelWithoutFade_data()
    {
        QTest::addColumn<bool>("byReason");
        QTest::newRow("Context") << true;
        QTest::newRow("menu about to show") << false;
    }
    void menuClosesThePanelWithoutFade()
    {
        QFETCH(bool, byReason);
        Tray t;
        t.controller->show();
        QVERIFY(t.panelShown());
        if (byReason)
            t.controller->handleStatusItemClick(QSystemTrayIcon::Context);
        else
            Q_EMIT t.controller->contextMenu().aboutToShow();
        QVERIFY(!t.panelShown());
        QVERIFY(t.controller->viewModel());
        Tray::nextTurn();
        QVERIFY(!t.controller->viewModel());
    }

    // A panel opened while the previous one fades out: the old fade's end leaves the new panel open.
    void lateFadeSparesTheNewPanel()
    {
        Tray t;
        t.controller->show();
        QPointer<QQuickWindow> first = t.panel();
        t.controller->close(true);
        t.fixture.time.advance(50);
        t.controller->show();
        QQuickWindow *second = t.panel();
        QVERIFY(second != first);
        StatusQuickPanelViewModel *viewModel = t.controller->viewModel();
        t.fixture.time.advance(50);
        Tray::nextTurn();
        QCOMPARE(t.panel(), second);
        QVERIFY(second->isVisible());
        QCOMPARE(t.controller->viewModel(), viewModel);
        QVERIFY(!first || !first->isVisible());
    }

    // The press that closed the panel from outside may reach the icon as a Trigger: within 300 ms it does
    // not reopen the panel. A close by the icon itself guards nothing.
    void triggerJustAfterAnOutsideCloseIsIgnored_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<bool>("opens");
        QTest::newRow("299 ms") << 299 << false;
        QTest::newRow("301 ms") << 301 << true;
    }
    void triggerJustAfterAnOutsideCloseIsIgnored()
    {
        QFETCH(int, after);
        QFETCH(bool, opens);
        Tray t;
        t.controller->show();
        t.pointer = QPoint(5, 900);
        t.controller->outsideClickMonitor().press(1);
        t.fixture.time.advance(StatusQuickPanelController::fadeOutDuration.count());
        QVERIFY(!t.panelShown());
        t.fixture.time.advance(after - StatusQuickPanelController::fadeOutDuration.count());
        t.controller->handleStatusItemClick(QSystemTrayIcon::Trigger);
        QCOMPARE(t.panelShown(), opens);
    }

    // A press inside the panel, inside the anchor, or a wheel step leaves the panel open; any other closes it
    // with the fade.
    void pressesElsewhereClose_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<quint32>("button");
        QTest::addColumn<bool>("closes");
        QTest::newRow("outside, left") << "outside" << 1u << true;
        QTest::newRow("outside, right") << "outside" << 3u << true;
        QTest::newRow("outside, wheel") << "outside" << 4u << false;
        QTest::newRow("outside, sideways wheel") << "outside" << 7u << false;
        QTest::newRow("in the panel") << "panel" << 1u << false;
        QTest::newRow("on the anchor") << "anchor" << 1u << false;
    }
    void pressesElsewhereClose()
    {
        QFETCH(QString, where);
        QFETCH(quint32, button);
        QFETCH(bool, closes);
        Tray t;
        const QRect anchor(300, 40, 32, 28);
        t.controller->toggleBelow(anchor);
        QVERIFY(t.panelShown());
        QCOMPARE(t.panel()->y(), anchor.bottom() + 1 + StatusQuickPanelController::anchorGap);
        t.pointer = where == u"panel"    ? t.panel()->geometry().center()
                    : where == u"anchor" ? anchor.center()
                                         : QPoint(1500, 900);
        t.controller->outsideClickMonitor().press(button);
        t.fixture.time.advance(StatusQuickPanelController::fadeOutDuration.count());
        QCOMPARE(t.panelShown(), !closes);
    }

    // Escape fades the panel out and goes no further; other keys reach the panel and leave it open.
    void escapeCloses()
    {
        Tray t;
        t.controller->show();
        QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(t.panel(), &other);
        t.fixture.time.advance(200);
        QVERIFY(t.panelShown());
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QVERIFY(QCoreApplication::sendEvent(t.panel(), &escape));
        QVERIFY(t.panelShown());
        t.fixture.time.advance(100);
        QVERIFY(!t.panelShown());
    }

    // With the item switched off, nothing opens a panel or makes an item; stopping closes an open panel at once.
    void preferenceOffAndStop()
    {
        Tray t;
        t.store.setKeepMenuBarItemVisible(false);
        t.controller->show();
        QVERIFY(!t.panel());
        QVERIFY(!t.controller->statusItem());

        t.store.setKeepMenuBarItemVisible(true);
        t.controller->show();
        QVERIFY(t.panelShown());
        t.controller->stop();
        QVERIFY(!t.panelShown());
        QVERIFY(!t.controller->statusItem());
        Tray::nextTurn();
        QVERIFY(!t.controller->viewModel());
    }

    // Each opening has a session of its own; the one that ended is renewed, so nothing from it carries over.
    void newSessionPerOpening()
    {
        Tray t;
        t.controller->show();
        QPointer<StatusQuickPanelViewModel> first = t.controller->viewModel();
        const QUuid firstSession = first->sessionID();
        auto *content = t.panel()->findChild<QQuickItem *>(QStringLiteral("zavikWindowContent"));
        QCOMPARE(content->property("viewModel").value<StatusQuickPanelViewModel *>(), first.data());
        first->close(false);
        QVERIFY(!t.panelShown());
        Tray::nextTurn();
        QVERIFY(first->sessionID() != firstSession);
        t.controller->show();
        QVERIFY(t.controller->viewModel() != first);
        QVERIFY(t.controller->viewModel()->sessionID() != firstSession);
    }

    // Without a tray the main window's button opens the same panel under itself; its rows act as from the
    // tray, and the button closes it again.
    void headerButtonOpensTheSamePanel()
    {
        Tray t;
        t.store.setKeepMenuBarItemVisible(false);
        QList<std::optional<AppSection>> shown;
        QuickPanelWindowCalls::program().showMainWindow = [&shown](std::optional<AppSection> section) {
            shown << section;
        };
        const QRect button(20, 40, 90, 28);
        t.controller->toggleBelow(button);
        QVERIFY(t.panelShown());
        QVERIFY(!t.controller->statusItem());
        QCOMPARE(t.panel()->y(), button.bottom() + 1 + StatusQuickPanelController::anchorGap);
        t.controller->toggleBelow(button);
        t.fixture.time.advance(100);
        QVERIFY(!t.panelShown());

        t.controller->toggleBelow(button);
        auto *content = t.panel()->findChild<QQuickItem *>(QStringLiteral("zavikWindowContent"));
        QMetaObject::invokeMethod(content->property("presentation").value<QObject *>(), "openZavik");
        QuickPanelWindowCalls::program() = {};
        QVERIFY(!t.panelShown());
        QCOMPARE(shown, (QList<std::optional<AppSection>>{AppSection::dashboard}));
    }

    // Pinning a rule while the panel is open adds the rules section: the window grows with its content.
    void panelFollowsItsContent()
    {
        Tray t;
        t.controller->show();
        const int before = t.panel()->height();
        OrganizationRule rule;
        rule.name = QStringLiteral("Invoices");
        rule.isPinnedToMenuBar = true;
        t.store.setRules({rule});
        QTRY_VERIFY(t.panel()->height() > before + 40);
    }

    void stopRemovesEverything()
    {
        Tray t;
        t.store.setIsBackgroundAutomationRunning(true);
        t.controller->syncStatusItemVisibility();
        t.controller->installAutomationStateObserver();
        t.controller->restartBlinkTimer();
        t.controller->stop();
        QVERIFY(!t.controller->statusItem());
        QVERIFY(!t.controller->isBlinking());
        // The observer is gone: a later change starts nothing.
        t.store.setIsBackgroundAutomationRunning(false);
        t.store.setIsBackgroundAutomationRunning(true);
        QCoreApplication::sendPostedEvents();
        QVERIFY(!t.controller->isBlinking());
    }
};

QTEST_MAIN(TestStatusQuickPanelController)
#include "tst_status_quick_panel_controller.moc"
