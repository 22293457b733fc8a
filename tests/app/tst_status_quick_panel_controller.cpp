// The tray item: created or removed with the preference, its tooltip and icons, the blink while
// background automation runs (on a manual clock), and its context menu.

#include "app/status_quick_panel_controller.h"
#include "store/support_store_fixture.h"

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QSignalSpy>
#include <QTest>

namespace {

struct Tray {
    StoreFixture fixture;
    ZavikStore &store = *fixture.store;
    QStringList calls;
    bool canCheck = true;
    std::unique_ptr<StatusQuickPanelController> controller;

    explicit Tray(bool isBackgroundAgent = false, const QString &desktop = {})
    {
        store.startUp();
        controller = std::make_unique<StatusQuickPanelController>(StatusQuickPanelDependencies{
            &store,
            [this] { calls << QStringLiteral("panel"); },
            [this] { calls << QStringLiteral("main"); },
            [this] { calls << QStringLiteral("check"); },
            [this] { return canCheck; },
            [this] { calls << QStringLiteral("quit"); },
            isBackgroundAgent,
            fixture.time.timers(),
            desktop,
        });
    }
    QList<QAction *> entries() { return controller->contextMenu().actions(); }
};

} // namespace

class TestStatusQuickPanelController : public QObject {
    Q_OBJECT

private Q_SLOTS:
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

    void clicksOpenThePanelAndTheMenuItsEntries()
    {
        Tray t;
        t.controller->syncStatusItemVisibility();
        t.controller->handleStatusItemClick(QSystemTrayIcon::Trigger);
        t.controller->handleStatusItemClick(QSystemTrayIcon::Context);
        QCOMPARE(t.calls, QStringList{"panel"});

        const QList<QAction *> entries = t.entries();
        QCOMPARE(entries.size(), 4);
        QVERIFY(entries.at(2)->isSeparator());
        t.calls.clear();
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
        QCOMPARE(entries.at(1)->text(), QStringLiteral("Check for Updates..."));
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
