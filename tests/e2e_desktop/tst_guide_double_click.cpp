// A first start in a home with an empty Downloads folder and one item trashed 60 days ago. Nothing is written
// to the desktop's autostart folder until the user is through the onboarding; then Launch at Login is on.
// The getting-started guide asks for a scan, and the user double-clicks its "Scan Preview" as many do: the
// scan finds nothing to plan, so the guide goes and the rule list moves up under the still pointer, the first
// rule's delete button where "Scan Preview" was. The second click was aimed at "Scan Preview": no rule goes,
// neither on the page nor in what Zavik keeps for its next start.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QtTest>

class TestGuideDoubleClick : public DesktopJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;
    QStringList m_rules;

    QString autostartEntry() const { return homePath(QStringLiteral(".config/autostart/zavik.desktop")); }

    // The rules on the page, in order: each card's switch is named by its rule.
    QStringList rulesShown() const
    {
        QStringList names;
        for (const AccessibleEntry &entry : seen().withRole(QStringLiteral("check box")))
            names.append(entry.name);
        return names;
    }

    // The guide's "Scan Preview": the header's scan button bears the same name, higher up.
    std::optional<AccessibleEntry> guideScanButton() const
    {
        std::optional<AccessibleEntry> lowest;
        for (const AccessibleEntry &entry : seen().named(phrase(QStringLiteral("扫描预览")), QStringLiteral("push button")))
            if (!lowest || m_bus->extents(entry.node).top() > m_bus->extents(lowest->node).top()) lowest = entry;
        return lowest;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(QDir(m_home.path()).mkpath(QStringLiteral("Downloads")));
        const QByteArray info = "[Trash Info]\nPath=" + QFile::encodeName(homePath(QStringLiteral("Documents/old.txt"))) +
                                "\nDeletionDate=" +
                                QDateTime::currentDateTime().addDays(-60).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + "\n";
        QVERIFY(writeHomeFile(QStringLiteral(".local/share/Trash/info/old.txt.trashinfo"), info));
        QVERIFY(writeHomeFile(QStringLiteral(".local/share/Trash/files/old.txt"), "old\n"));
    }

    void cleanupTestCase() { leaveDesktop(); }

    // The Welcome window is up a while, and the autostart folder stays empty.
    void nothingStartsAtLoginBeforeTheOnboarding()
    {
        QVERIFY(m_program->start());
        QVERIFY2(waitForApplication(), qPrintable(m_program->errorOutput()));
        QVERIFY2(waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik"))), qPrintable(seen().dump()));
        QTest::qWait(3'000);
        QVERIFY(!QFile::exists(autostartEntry()));
    }

    // Through the onboarding, Zavik starts at login, as the setting's default says.
    void throughTheOnboardingItStartsAtLogin()
    {
        QVERIFY(click(phrase(QStringLiteral("开始设置"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(waitFor(QStringLiteral("Downloads"), QStringLiteral("list item")));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(!QFile::exists(autostartEntry()));
        QVERIFY(click(phrase(QStringLiteral("进入 Zavik"))));
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        m_mainWindow = waitForWindow();
        QVERIFY(m_mainWindow);
        QFile entry(autostartEntry());
        QVERIFY(entry.open(QIODevice::ReadOnly));
        const QByteArray written = entry.readAll();
        QVERIFY2(written.contains("\nExec=") && !written.contains("Hidden=true"), written.constData());
    }

    // The double click on the guide's "Scan Preview": one scan, and every rule still there.
    void doubleClickOnScanPreview()
    {
        QVERIFY(waitFor(phrase(QStringLiteral("扫描预览")), QStringLiteral("push button"), patienceMs, Greyed::waitedOut));
        m_rules = rulesShown();
        QVERIFY2(!m_rules.isEmpty(), qPrintable(seen().dump()));
        const std::optional<AccessibleEntry> scan = guideScanButton();
        QVERIFY(scan);
        const QPoint pointer = restingArea(scan->node).center();
        screenshot(*m_mainWindow, QStringLiteral("guide-scan"));

        QVERIFY(XDisplay::doubleClick(pointer));
        // The scan is done once the guide with its own "Scan Preview" is gone.
        QTRY_COMPARE_WITH_TIMEOUT(seen().named(phrase(QStringLiteral("扫描预览")), QStringLiteral("push button")).size(), 1,
                                  patienceMs);
        QTest::qWait(1'000);
        screenshot(*m_mainWindow, QStringLiteral("after-double-click"));
        // What the second click met: the first rule's delete button, now where "Scan Preview" was.
        const QList<AccessibleEntry> deletes = seen().named(phrase(QStringLiteral("删除规则")), QStringLiteral("push button"));
        QVERIFY(!deletes.isEmpty());
        QVERIFY2(m_bus->extents(deletes.first().node).contains(pointer), qPrintable(seen().dump()));
        QCOMPARE(rulesShown(), m_rules);
    }

    // At the next start every rule is there as before.
    void theRulesAreKept()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QVERIFY(m_program->start());
        QVERIFY2(waitForApplication(), qPrintable(m_program->errorOutput()));
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        QTRY_COMPARE_WITH_TIMEOUT(rulesShown(), m_rules, patienceMs);
    }

    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestGuideDoubleClick)
#include "tst_guide_double_click.moc"
