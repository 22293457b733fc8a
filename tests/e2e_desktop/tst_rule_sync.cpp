// Sharing rules between two computers as a user does: two homes that see one sync folder (a folder of the first
// home, which the second home holds as a link of the same name, as a sync client's folder would be in each
// home). The first turns rule sync on, chooses the folder and shows its sync code once its first upload is
// done. The second turns sync on with the same folder, asks to enter a code, and a mistyped one stays in the
// field after a click on Use, which the program refuses in words. The test sees and touches only what a user does: the accessibility tree, clicks
// and keys through the X server, the screen's pixels.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QtTest>

class TestRuleSync : public DesktopJourney {
    Q_OBJECT

    QTemporaryDir m_secondHome;
    std::optional<AccessibleNode> m_mainWindow;

    QString key(ZavikLocalizationKey key) const { return ZavikLocalizer::text(key, m_journey.language); }
    static inline const QString sharedName = QStringLiteral("Shared");
    QString codeField() const { return phrase(QStringLiteral("另一台电脑的同步码")); }

    // The settings over the main window, from the quick panel its header button opens.
    bool openSettings()
    {
        const bool running = !seen().named(key(ZavikLocalizationKey::running)).isEmpty();
        return click(key(running ? ZavikLocalizationKey::running : ZavikLocalizationKey::stopped)) &&
               click(key(ZavikLocalizationKey::settings)) && waitFor(key(ZavikLocalizationKey::general)).has_value();
    }

    // Rule sync switched on and the shared folder chosen in the folder dialog, which opens in the home: the
    // folder's row clicked, then the dialog's button.
    bool shareTheFolder()
    {
        const QString title = phrase(QStringLiteral("选择一个由同步软件保持一致的文件夹。"));
        return click(phrase(QStringLiteral("iCloud 规则同步"))) &&
               click(phrase(QStringLiteral("选择…")), QStringLiteral("push button")) &&
               waitFor(title, QStringLiteral("dialog")) && click(sharedName, QStringLiteral("label")) &&
               click(phrase(QStringLiteral("选择")), QStringLiteral("push button")) &&
               waitForGone(title, QStringLiteral("dialog"));
    }

    // A text showing somewhere in the program's windows.
    bool shows(const QString &text, int timeoutMs = patienceMs)
    {
        return QTest::qWaitFor([&] { return !seen().named(text).isEmpty(); }, timeoutMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_secondHome.isValid());
        QVERIFY(QDir(m_home.path()).mkpath(sharedName));
        QVERIFY(QFile::link(homePath(sharedName), QDir(m_secondHome.path()).filePath(sharedName)));
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
    }

    void cleanupTestCase() { leaveDesktop(); }

    // The first computer: the first upload, then the code it shows.
    void theFirstComputerShares()
    {
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
        QVERIFY(openSettings());
        QVERIFY2(shareTheFolder(), qPrintable(seen().dump()));
        // The code can be shown once the first upload is done.
        QVERIFY2(waitFor(phrase(QStringLiteral("显示")), QStringLiteral("push button"), patienceMs, Greyed::waitedOut),
                 qPrintable(seen().dump()));
        QVERIFY(click(phrase(QStringLiteral("显示")), QStringLiteral("push button")));
        QVERIFY(waitFor(phrase(QStringLiteral("拷贝")), QStringLiteral("push button")));
        screenshot(*m_mainWindow, QStringLiteral("sync-code-shown"));
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The second computer: a mistyped code used by a click on Use stays, refused.
    void theSecondComputerIsRefusedAMistypedCodeByTheButton()
    {
        useHome(m_secondHome.path());
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
        QVERIFY(openSettings());
        QVERIFY2(shareTheFolder(), qPrintable(seen().dump()));
        QVERIFY2(click(phrase(QStringLiteral("输入…")), QStringLiteral("push button")), qPrintable(seen().dump()));
        QVERIFY(waitFor(codeField(), QStringLiteral("text")));
        QVERIFY(XDisplay::type(QStringLiteral("ABCD-EFGH")));
        const QString use = phrase(QStringLiteral("使用"));
        QVERIFY(click(use, QStringLiteral("push button")));
        // The refusal is a text a screen reader does not list (the screenshot shows it); what the tree shows is
        // that the typed code stays, so Use is never greyed out as it is over an emptied field.
        const auto greyed = [&] {
            const QList<AccessibleEntry> found = seen().named(use, QStringLiteral("push button"));
            return found.isEmpty() || !found.constFirst().isEnabled();
        };
        QVERIFY2(!QTest::qWaitFor(greyed, 3'000), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("sync-code-refused"));
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestRuleSync)
#include "tst_rule_sync.moc"
