// A user chooses three files in a file manager and picks "Organize with Zavik": the built `zavik-share` hands
// them to the running program, the user allows the files from outside the watched folders, the review queue
// shows their plans, and Run puts each file where its row said, unchanged. The names carry what a command
// URL must keep: "&", "#", "%", spaces, umlauts and CJK.

#include "e2e_desktop/review_queue_journey.h"

#include <QtTest>

class TestShare : public ReviewQueueJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;
    bool m_shown = false;

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        // The usual Downloads folder, watched from the first start; the shared files lie in a folder of their
        // own that no rule watches.
        QVERIFY(writeHomeFile(QStringLiteral("Downloads/readme.txt"), "keep\n"));
        for (const QString name :
             {QStringLiteral("Q3 report & summary #2.pdf"), QStringLiteral("progress 100% done.zip"),
              QStringLiteral("Lebenslauf Jürgen 東京.pdf")})
            QVERIFY(writePlannedFile(QStringLiteral("Shared/") + name, "content of " + name.toUtf8() + '\n'));
    }

    void cleanupTestCase() { leaveDesktop(); }

    void firstStart()
    {
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
    }

    // The file manager starts the helper with the chosen files; the program asks before it uses files from
    // outside its watched folders, and lists exactly those.
    void shareAndAllow()
    {
        const QStringList items = m_sources.values();
        const ZavikProgram::Answer answer = m_program->share(items);
        QVERIFY2(answer.exitCode == 0, qPrintable(answer.output));
        const std::optional<AccessibleNode> question =
            waitForWindow(phrase(QStringLiteral("允许 Zavik 访问这些文件吗？")));
        QVERIFY2(question, qPrintable(seen().dump()));
        screenshot(*question, QStringLiteral("share-allow"));
        for (const QString &item : items)
            QVERIFY2(waitFor(item, QStringLiteral("list item")), qPrintable(item + u'\n' + seen().dump()));
        QVERIFY(click(phrase(QStringLiteral("允许")), QStringLiteral("push button")));
    }

    // The review queue shows one plan for each shared file and keeps showing them: the folder they are in
    // was made today, so each is held until the user confirms it.
    void queueShowsTheSharedFiles()
    {
        QTRY_COMPARE_WITH_TIMEOUT(plannedRows().size(), 3, patienceMs);
        // Whatever the program refreshes meanwhile, the rows stay.
        QTest::qWait(3000);
        QCOMPARE(plannedRows().size(), 3);
        QVERIFY(readDestinations());
        QTest::qWaitFor([&] { return seen().named(heldText()).size() == 3; }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("share-queue"));
        QVERIFY2(seen().named(heldText()).size() == 3, qPrintable(seen().dump()));
        m_shown = true;
    }

    // Each held plan released on its row, then Run: every file at the place its row named, unchanged, and
    // gone from where it was; nothing of the selection is left to review.
    void releaseAndRun()
    {
        QVERIFY2(m_shown, "the queue never showed the shared files");
        QVERIFY2(releaseEveryHeldPlan(), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("share-released"));
        QVERIFY(click(phrase(QStringLiteral("执行")), QStringLiteral("push button")));
        QTest::qWaitFor([this] { return arrivedAsPlanned(); }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("share-run"));
        QVERIFY2(arrivedAsPlanned(), qPrintable(QStringList(m_destinations.values()).join(u", ")));
        QVERIFY(QFile::exists(homePath(QStringLiteral("Downloads/readme.txt"))));
        QTest::qWaitFor([this] { return plannedRows().isEmpty(); }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("share-done"));
        QVERIFY2(plannedRows().isEmpty(), qPrintable(seen().dump()));
    }

    // The session ends as a logout ends it, and the views said nothing on the way.
    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestShare)
#include "tst_share.moc"
