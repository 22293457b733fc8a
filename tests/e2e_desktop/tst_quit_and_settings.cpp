// Leaving Zavik and using its settings as a user does on a desktop with no tray: Ctrl+Q in the welcome and the
// main window, the Quit row of the quick panel the window's header opens, and the settings panel, which stays
// open under clicks on its own empty parts and pills and whose Language menu closes on a choice. With a tray,
// the panel by the tray icon leaves quitting to the icon's menu, and Ctrl+Q still quits. The test sees and
// touches only what a user does: the accessibility tree, clicks and keys through the X server, the screen's
// pixels.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QtTest>

class TestQuitAndSettings : public DesktopJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;

    bool hasTray() const { return qEnvironmentVariableIsSet("ZAVIK_E2E_TRAY"); }
    QString key(ZavikLocalizationKey key) const { return ZavikLocalizer::text(key, m_journey.language); }

    // The program started as a user starts it, its tree on the bus.
    bool startProgram() { return m_program->start() && waitForApplication(); }

    // The process ended within a user's patience after the keys or the row that quit it; what went wrong on
    // the way (see endSession), empty when nothing did.
    QString endedByTheUser()
    {
        if (!QTest::qWaitFor([this] { return !m_program->isRunning(); }, patienceMs))
            return QStringLiteral("still running");
        return endSession();
    }

    // The settings panel shows while its tabs do.
    bool settingsShown() const { return !seen().named(key(ZavikLocalizationKey::general)).isEmpty(); }

    // Opens the quick panel from the main window's header button, which reads the automation's state.
    bool openQuickPanelFromTheWindow()
    {
        const bool running = !seen().named(key(ZavikLocalizationKey::running)).isEmpty();
        return click(key(running ? ZavikLocalizationKey::running : ZavikLocalizationKey::stopped));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void cleanupTestCase() { leaveDesktop(); }

    // With a tray, the panel by the icon has no Quit row: the icon's menu quits. Ctrl+Q in the panel quits too.
    void trayPanelLeavesQuittingToTheMenu()
    {
        if (!hasTray()) QSKIP("a desktop without a tray");
        QVERIFY2(startProgram(), qPrintable(m_program->errorOutput()));
        std::optional<QRect> icon;
        QTRY_VERIFY_WITH_TIMEOUT((icon = XDisplay::windowOfClass(QStringLiteral("zavik"))).has_value(), patienceMs);
        QVERIFY(XDisplay::click(icon->center()));
        const std::optional<AccessibleNode> panel = waitForWindow();
        QVERIFY2(panel, qPrintable(seen().dump()));
        QVERIFY(waitFor(key(ZavikLocalizationKey::openZavik)));
        screenshot(*panel, QStringLiteral("tray-quick-panel"));
        QVERIFY2(seen().named(phrase(QStringLiteral("退出 Zavik"))).isEmpty(), qPrintable(seen().dump()));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+q")));
        const QString wrong = endedByTheUser();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Without a tray the welcome window opens at the first start, and Ctrl+Q there ends Zavik.
    void ctrlQInTheWelcomeWindow()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY2(startProgram(), qPrintable(m_program->errorOutput()));
        const std::optional<AccessibleNode> window = waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik")));
        QVERIFY2(window, qPrintable(seen().dump()));
        const double share = drawnShare(*window, QStringLiteral("welcome-before-quit"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+q")));
        const QString wrong = endedByTheUser();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Started again, the onboarding's last step names the window's button and the launcher, not a tray.
    void onboardingWithoutATray()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY2(startProgram(), qPrintable(m_program->errorOutput()));
        QVERIFY(click(phrase(QStringLiteral("开始设置"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(waitFor(phrase(QStringLiteral("添加其他文件夹…"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        // Its texts are no controls a screen reader lists: the screenshot shows them.
        const std::optional<AccessibleEntry> enter = waitFor(phrase(QStringLiteral("进入 Zavik")));
        QVERIFY(enter);
        restingArea(enter->node);
        screenshot(*waitForWindow(), QStringLiteral("onboarding-completion"));
        QVERIFY(click(phrase(QStringLiteral("进入 Zavik"))));
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        m_mainWindow = waitForWindow();
        QVERIFY(m_mainWindow);
    }

    // The header's button opens the quick panel, whose Settings row opens the settings over the window.
    void settingsFromTheQuickPanel()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY(m_mainWindow);
        QVERIFY(openQuickPanelFromTheWindow());
        QVERIFY(waitFor(phrase(QStringLiteral("退出 Zavik"))));
        screenshot(*waitForWindow(), QStringLiteral("quick-panel-no-tray"));
        QVERIFY(click(key(ZavikLocalizationKey::settings)));
        QVERIFY(waitFor(key(ZavikLocalizationKey::general)));
        screenshot(*m_mainWindow, QStringLiteral("settings"));
    }

    // Clicks on the panel's empty parts, on its tab strip's free end, on a row's text and on a pill leave it
    // open. Texts and pills are no controls a screen reader lists: they are found from the panel's edge, which
    // lies 27 left of its first tab (24 of margin, 3 of the strip's padding).
    void clicksInsideSettingsKeepItOpen()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        const std::optional<AccessibleEntry> general = waitFor(key(ZavikLocalizationKey::general));
        QVERIFY(general);
        const QRect tab = restingArea(general->node);
        const int panelLeft = tab.left() - 27;
        const auto stillOpen = [this](const QPoint &point, const char *what) {
            if (!XDisplay::click(point)) return false;
            QTest::qWait(1000);
            if (!settingsShown()) qWarning("a click on %s closed the settings", what);
            return settingsShown();
        };
        // The panel is 596 wide; the tab strip ends 314 in.
        QVERIFY(stillOpen(QPoint(panelLeft + 440, tab.center().y()), "the tab strip's free end"));
        QVERIFY(stillOpen(QPoint(panelLeft + 300, tab.center().y() + 420), "the panel's empty foot"));

        QVERIFY(click(key(ZavikLocalizationKey::menuBar)));
        QTest::qWait(500);
        screenshot(*m_mainWindow, QStringLiteral("settings-tray-tab"));
        // The first row's pill ends 36 inside the panel's right edge; its text starts 80 in.
        const int firstRow = tab.center().y() + 78;
        QVERIFY(stillOpen(QPoint(panelLeft + 540, firstRow), "the tray icon's pill"));
        QVERIFY(stillOpen(QPoint(panelLeft + 130, firstRow), "the tray icon's row"));
    }

    // A choice in the Language menu closes it, re-translates the panel, and the menu stays closed; choosing the
    // session's language by name afterwards does the same. The menu lists every language by its own name.
    void languageMenuClosesOnAChoice()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY(click(key(ZavikLocalizationKey::general)));
        const ZavikLanguage other =
            m_journey.language == ZavikLanguage::german ? ZavikLanguage::english : ZavikLanguage::german;
        const auto endonym = [](ZavikLanguage language) {
            return language == ZavikLanguage::german ? QStringLiteral("Deutsch") : QStringLiteral("English");
        };
        // The language field names the shown choice: the system's entry at first.
        QString shown = ZavikLocalizer::text(ZavikLocalizationKey::languageSystem, m_journey.language);
        for (const ZavikLanguage language : {other, m_journey.language}) {
            QVERIFY2(click(shown, QStringLiteral("push button")), qPrintable(seen().dump()));
            QVERIFY2(waitFor(QStringLiteral("Français")), qPrintable(seen().dump()));
            screenshot(*m_mainWindow, QStringLiteral("language-menu"));
            const QList<AccessibleEntry> entries = seen().named(endonym(language));
            QVERIFY(!entries.isEmpty());
            QVERIFY(clickAt(entries.constLast().node));
            QVERIFY(waitFor(ZavikLocalizer::text(ZavikLocalizationKey::general, language)));
            QVERIFY2(waitForGone(QStringLiteral("Français"), {}, 5'000), "the menu stayed open");
            QTest::qWait(1500);
            QVERIFY2(seen().named(QStringLiteral("Français")).isEmpty(), "the menu opened again");
            shown = endonym(language);
            QVERIFY(!seen().named(shown, QStringLiteral("push button")).isEmpty());
        }
        screenshot(*m_mainWindow, QStringLiteral("language-chosen"));
    }

    // A click on the dimmed window around the panel still closes it.
    void clickBesideSettingsClosesIt()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        const std::optional<AccessibleEntry> general = waitFor(key(ZavikLocalizationKey::general));
        QVERIFY(general);
        const QRect window = m_bus->extents(*m_mainWindow);
        QVERIFY(XDisplay::click(QPoint(window.left() + 40, window.center().y())));
        QVERIFY2(waitForGone(key(ZavikLocalizationKey::general)), "a click beside the settings left them open");
    }

    // The quick panel's Quit row ends Zavik.
    void quitRowOfTheQuickPanel()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY(openQuickPanelFromTheWindow());
        QVERIFY(click(phrase(QStringLiteral("退出 Zavik"))));
        const QString wrong = endedByTheUser();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // Started once more, the main window opens. Minimised, with no tray to find Zavik by, starting `zavik`
    // again brings it back on screen (before, it stayed minimised though the second start said nothing was
    // wrong); and Ctrl+Q there ends Zavik.
    void ctrlQInTheMainWindow()
    {
        if (hasTray()) QSKIP("a desktop with a tray");
        QVERIFY2(startProgram(), qPrintable(m_program->errorOutput()));
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        m_mainWindow = waitForWindow();
        QVERIFY(m_mainWindow);
        std::optional<QString> window;
        QTRY_VERIFY_WITH_TIMEOUT((window = XDisplay::activeWindow()).has_value(), patienceMs);
        QVERIFY(XDisplay::minimize(*window));
        QTRY_VERIFY_WITH_TIMEOUT(XDisplay::isHidden(*window), patienceMs);
        const ZavikProgram::Answer again = m_program->again();
        QVERIFY2(again.exitCode == 0, qPrintable(again.output));
        QTRY_VERIFY_WITH_TIMEOUT(!XDisplay::isHidden(*window), patienceMs);
        const double share = drawnShare(*m_mainWindow, QStringLiteral("main-window-before-quit"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+q")));
        const QString wrong = endedByTheUser();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestQuitAndSettings)
#include "tst_quit_and_settings.moc"
