// Sharing rules between two computers as a user does: two homes that see one sync folder (a folder of the first
// home, which the second home holds as a link of the same name, as a sync client's folder would be in each
// home). The first turns rule sync on, chooses the folder and shows its sync code once its first upload is
// done, and the user reads it off. The second turns sync on with the same folder and asks to enter a code: a
// mistyped one stays in the field after a click on Use, refused in words; the first computer's code, used by
// a click on Use, is taken: the field goes, the rules are merged, and the second computer shows the first one's
// code. The test sees and touches only what a user does: the accessibility tree, clicks and keys through the X
// server, the screen's pixels.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

class TestRuleSync : public DesktopJourney {
    Q_OBJECT

    QTemporaryDir m_secondHome;
    std::optional<AccessibleNode> m_mainWindow;
    // The first computer's code, as the user read it off its settings.
    QString m_firstCode;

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

    // The sync code the settings show, read as a screen reader reads it; empty while none shows.
    QString shownCode() const
    {
        static const QRegularExpression code(QStringLiteral("^[A-Z2-7]{4}(-[A-Z2-7]{4})+$"));
        for (const AccessibleEntry &entry : seen().entries)
            if (code.match(entry.name).hasMatch()) return entry.name;
        return {};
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
        m_firstCode = shownCode();
        QVERIFY2(!m_firstCode.isEmpty(), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("sync-code-shown"));
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // The second computer: a mistyped code used by a click on Use stays, refused; the first computer's code,
    // used the same way, joins the two.
    void theSecondComputerJoinsByTheButton()
    {
        QVERIFY(!m_firstCode.isEmpty());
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
        // Refused in words, and the typed code stays, so Use is not greyed out as it is over an emptied field.
        QVERIFY2(waitFor(phrase(QStringLiteral("同步码无效，请检查后重试。"))), qPrintable(seen().dump()));
        const QList<AccessibleEntry> useButton = seen().named(use, QStringLiteral("push button"));
        QVERIFY2(!useButton.isEmpty() && useButton.constFirst().isEnabled(), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("sync-code-refused"));

        QVERIFY(click(codeField(), QStringLiteral("text")));
        QVERIFY(XDisplay::key(QStringLiteral("ctrl+a")) && XDisplay::type(m_firstCode));
        QVERIFY(click(use, QStringLiteral("push button")));
        QVERIFY2(waitForGone(codeField(), QStringLiteral("text")), qPrintable(seen().dump()));
        // Merged: the sync row says when, and this computer now shows the first one's code.
        const QString syncedPrefix = phrase(QStringLiteral("最近同步：%@"), {QString()});
        const auto synced = [&] {
            const QList<AccessibleEntry> entries = seen().entries;
            return std::ranges::any_of(entries, [&](const AccessibleEntry &e) { return e.name.startsWith(syncedPrefix); });
        };
        QVERIFY2(QTest::qWaitFor(synced, patienceMs), qPrintable(seen().dump()));
        QVERIFY(click(phrase(QStringLiteral("显示")), QStringLiteral("push button")));
        QVERIFY(QTest::qWaitFor([&] { return !shownCode().isEmpty(); }, patienceMs));
        QCOMPARE(shownCode(), m_firstCode);
        screenshot(*m_mainWindow, QStringLiteral("sync-joined"));
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestRuleSync)
#include "tst_rule_sync.moc"
