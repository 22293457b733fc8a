// A new user's first minutes with the built program on a desktop: first start, onboarding, a rule, its Dry
// Run, the run, undo and redo, the history page, quitting. The test sees and touches only what a user does:
// the accessibility tree a screen reader reads, clicks and keys through the X server, the screen's pixels
// and the files on disk.

#include "e2e_desktop/desktop_journey.h"
#include "model/zavik_localizer.h"

#include <QtTest>

class TestFirstTenMinutes : public DesktopJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;
    QMap<QString, QString> m_planned; // file name → destination the Dry Run showed
    QMap<QString, QByteArray> m_homeBefore;
    QStringList m_foldersBefore;
    bool m_moved = false;

    // The name a screen reader reads for one of the Dry Run's figures.
    QString metric(const QString &title, int value) const { return phrase(title) + u' ' + QString::number(value); }

    // Every planned file at its destination with its content, gone from where it was, nothing else changed.
    bool movedAsPlanned(const QMap<QString, QByteArray> &after) const
    {
        QMap<QString, QByteArray> expected = m_homeBefore;
        for (auto it = m_planned.cbegin(); it != m_planned.cend(); ++it) {
            const auto source = std::find_if(expected.keyValueBegin(), expected.keyValueEnd(), [&](const auto &entry) {
                return QFileInfo(entry.first).fileName() == it.key();
            });
            if (source == expected.keyValueEnd()) return false;
            const QByteArray digest = source->second;
            expected.remove(source->first);
            expected.insert(QDir(m_home.path()).relativeFilePath(it.value()), digest);
        }
        return after == expected;
    }

    // A home with one of the usual folders, so that the onboarding lists it with the two the user adds.
    void makeHome()
    {
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("Downloads/invoice-2026-11.pdf"), QByteArray("%PDF-1.4 invoice\n")},
            {QStringLiteral("Downloads/Quarterly Report.pdf"), QByteArray("%PDF-1.4 report\n")},
            {QStringLiteral("Downloads/ticket.PDF"), QByteArray("%PDF-1.4 ticket\n")},
            {QStringLiteral("Downloads/slides.pdf"), QByteArray("%PDF-1.4 slides\n")},
            {QStringLiteral("Downloads/holiday.jpg"), QByteArray("\xff\xd8\xff\xe0 jpeg")},
            {QStringLiteral("Downloads/notes.txt"), QByteArray("notes\n")},
        };
        for (const auto &[path, content] : files) QVERIFY(writeHomeFile(path, content));
        m_homeBefore = filesBelow(m_home.path());
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        makeHome();
    }

    void cleanupTestCase() { leaveDesktop(); }

    // Started from the launcher with a tray, nothing opens: the user clicks Zavik's icon there, which opens the
    // quick panel by it, and picks Open Zavik in the panel. Without a tray the window opens at once.
    void firstStart()
    {
        QVERIFY(m_program->start());
        QVERIFY2(waitForApplication(), qPrintable(m_program->errorOutput()));
        if (qEnvironmentVariableIsSet("ZAVIK_E2E_TRAY")) {
            QTest::qWait(1000);
            QVERIFY(windows().isEmpty());
            std::optional<QRect> icon;
            QTRY_VERIFY_WITH_TIMEOUT((icon = XDisplay::windowOfClass(QStringLiteral("zavik"))).has_value(), patienceMs);
            QVERIFY(XDisplay::click(icon->center()));
            const std::optional<AccessibleNode> panel = waitForWindow();
            QVERIFY2(panel, qPrintable(seen().dump()));
            const double share = drawnShare(*panel, QStringLiteral("quick-panel"));
            QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
            QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::openZavik, m_journey.language)));
        }
        const std::optional<AccessibleNode> window = waitForWindow(phrase(QStringLiteral("欢迎使用 Zavik")));
        QVERIFY2(window, qPrintable(seen().dump()));
        const double share = drawnShare(*window, QStringLiteral("first-start"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
    }

    // Through the steps of the onboarding, choosing two more folders in one dialog.
    void onboarding()
    {
        QVERIFY(click(phrase(QStringLiteral("开始设置"))));
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QDir home(m_home.path());
        QVERIFY(home.mkpath(QStringLiteral("Inbox")) && home.mkpath(QStringLiteral("Scans")));
        m_chooser->uris = {QUrl::fromLocalFile(homePath(QStringLiteral("Inbox"))).toString(),
                           QUrl::fromLocalFile(homePath(QStringLiteral("Scans"))).toString()};
        QVERIFY(click(phrase(QStringLiteral("添加其他文件夹…"))));
        const bool bothListed = waitFor(QStringLiteral("Scans"), QStringLiteral("list item"), 5'000).has_value() &&
                                waitFor(QStringLiteral("Inbox"), QStringLiteral("list item"), 5'000).has_value();
        screenshot(*waitForWindow(), QStringLiteral("onboarding-folders"));
        // A dialog for one folder that opened instead is left as a user leaves it.
        if (m_chooser->titles.isEmpty()) {
            QVERIFY(XDisplay::key(QStringLiteral("Escape")));
            QTest::qWait(500);
        }
        QVERIFY(click(phrase(QStringLiteral("继续"))));
        QVERIFY(click(phrase(QStringLiteral("进入 Zavik"))));
        QVERIFY(bothListed);
    }

    // The main window shows the rules page, drawn.
    void rulesPage()
    {
        QVERIFY(waitFor(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        const std::optional<AccessibleNode> window = waitForWindow();
        QVERIFY(window);
        m_mainWindow = *window;
        const double share = drawnShare(*m_mainWindow, QStringLiteral("rules-page"));
        QVERIFY2(share < undrawnShare, qPrintable(QString::number(share)));
    }

    // A new rule, written in the editor: "extension is pdf" moves to "Docs"; the starter rule for PDFs is
    // switched off so that the new one decides.
    void newRule()
    {
        QVERIFY(click(phrase(QStringLiteral("PDF 归入文档")), QStringLiteral("check box")));
        QVERIFY(click(phrase(QStringLiteral("新建规则")), QStringLiteral("push button")));
        QVERIFY(click(phrase(QStringLiteral("自定义规则"))));
        QVERIFY(waitFor(phrase(QStringLiteral("新规则")), QStringLiteral("check box")));
        QVERIFY(clickLast(phrase(QStringLiteral("展开规则"))));
        QVERIFY(typeInto(phrase(QStringLiteral("规则名称")), QStringLiteral("PDFs to Docs")));
        QVERIFY(typeInto(phrase(QStringLiteral("例如 pdf, docx, md")), QStringLiteral("pdf")));
        QVERIFY(typeInto(phrase(QStringLiteral("目标文件夹，例如 文档/PDF")), QStringLiteral("Docs")));
        QVERIFY(waitFor(QStringLiteral("PDFs to Docs"), QStringLiteral("check box")));
        screenshot(*m_mainWindow, QStringLiteral("new-rule"));
    }

    // The rule's Dry Run lists the four PDFs of the watched folders; every one lies in a folder made today,
    // so each is marked protected until the user releases it.
    void dryRun()
    {
        QVERIFY(click(phrase(QStringLiteral("Dry Run")), QStringLiteral("push button")));
        QVERIFY2(waitFor(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")), qPrintable(seen().dump()));
        QTRY_COMPARE_WITH_TIMEOUT(planRows().size(), 4, patienceMs);
        QStringList listed;
        for (const AccessibleEntry &row : planRows()) {
            listed.append(row.name);
            m_planned.insert(row.name, row.description);
        }
        listed.sort();
        QCOMPARE(listed, QStringList({QStringLiteral("Quarterly Report.pdf"), QStringLiteral("invoice-2026-11.pdf"),
                                      QStringLiteral("slides.pdf"), QStringLiteral("ticket.PDF")}));
        screenshot(*m_mainWindow, QStringLiteral("dry-run"));
        QVERIFY(waitFor(metric(QStringLiteral("受保护"), 4)));
    }

    // The user releases every protected plan in the panel, with the box under the row's file: that is
    // the confirmation the new folders need, and the panel counts none as protected any more.
    void releaseProtected()
    {
        QCOMPARE(releaseProtectedPlans(4), 4);
        // Released, none of them is held back any more.
        QVERIFY(waitFor(metric(QStringLiteral("受保护"), 0)));
        screenshot(*m_mainWindow, QStringLiteral("dry-run-released"));
    }

    // Confirm & Run moves exactly the listed files, each to the place the Dry Run showed, unchanged.
    void confirmAndRun()
    {
        m_foldersBefore = userEntriesBelow(m_home.path(), QDir::Dirs);
        QVERIFY(click(phrase(QStringLiteral("确认执行")), QStringLiteral("push button")));
        QVERIFY(waitFor(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button")));
        screenshot(*m_mainWindow, QStringLiteral("run"));
        const QMap<QString, QByteArray> after = filesBelow(m_home.path());
        m_moved = movedAsPlanned(after);
        QVERIFY2(m_moved, qPrintable(QStringList(after.keys()).join(u", ")));
    }

    // Undo from the run's own panel puts every file back as it was and takes away the folders the run made.
    void undo()
    {
        QVERIFY2(m_moved, "the run moved nothing to undo");
        QVERIFY(click(phrase(QStringLiteral("撤销本次整理")), QStringLiteral("push button")));
        // The screenshot is taken before the verdict, so a failed undo shows what the window said.
        QTest::qWaitFor([&] { return filesBelow(m_home.path()) == m_homeBefore; }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("undo"));
        QCOMPARE(filesBelow(m_home.path()), m_homeBefore);
        QVERIFY(click(phrase(QStringLiteral("完成")), QStringLiteral("push button")));
        QCOMPARE(userEntriesBelow(m_home.path(), QDir::Dirs), m_foldersBefore);
    }

    // The history page, reached through the window's page switch, redoes the organisation: the files are
    // where the run put them.
    void historyAndRedo()
    {
        QVERIFY2(m_moved, "the run moved nothing to redo");
        QVERIFY(click(ZavikLocalizer::text(ZavikLocalizationKey::statusHistory, m_journey.language)));
        const std::optional<AccessibleEntry> redo =
            waitFor(phrase(QStringLiteral("重做上次整理")), QStringLiteral("push button"), patienceMs, Greyed::waitedOut);
        QVERIFY2(redo, qPrintable(seen().dump()));
        restingArea(redo->node);
        screenshot(*m_mainWindow, QStringLiteral("history"));
        QVERIFY(clickAt(redo->node));
        QTRY_VERIFY_WITH_TIMEOUT(movedAsPlanned(filesBelow(m_home.path())), patienceMs);
    }

    // The session ends as a logout ends it: the program saves and leaves without an error, and its views said
    // nothing on the way (a binding loop on a real desktop shows only here).
    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestFirstTenMinutes)
#include "tst_first_ten_minutes.moc"
