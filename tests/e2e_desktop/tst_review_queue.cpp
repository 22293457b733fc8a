// A new account: the user's Downloads folder was made minutes ago, so every plan the review queue offers is
// held by the new-folder guard. The queue says so on each row; Run Selected with only held plans says why
// nothing ran and how to go on; the user releases the plans on their rows, runs them, and each file is where
// its row said, unchanged.

#include "e2e_desktop/review_queue_journey.h"
#include "model/zavik_localizer.h"

#include <QElapsedTimer>
#include <QtTest>

class TestReviewQueue : public ReviewQueueJourney {
    Q_OBJECT

    std::optional<AccessibleNode> m_mainWindow;
    bool m_shown = false;

    // Waits until the queue has stopped changing: after a scan the contents of the files are read and the
    // plans built once more, as new rows, which drop a tick made meanwhile.
    void waitForQuiet()
    {
        // Every object by what it says and which object it is: new rows are new objects.
        const auto shown = [this] {
            QStringList objects;
            for (const AccessibleEntry &entry : seen().entries)
                objects.append(entry.node.path + u' ' + entry.name);
            return objects;
        };
        QStringList before = shown();
        QElapsedTimer waited;
        waited.start();
        for (int still = 0; still < 8 && waited.elapsed() < patienceMs;) {
            QTest::qWait(250);
            const QStringList now = shown();
            still = now == before ? still + 1 : 0;
            before = now;
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = prepareDesktop();
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        for (const QString name :
             {QStringLiteral("invoice-2026-11.pdf"), QStringLiteral("manual.pdf"), QStringLiteral("photos-2026.zip")})
            QVERIFY(writePlannedFile(QStringLiteral("Downloads/") + name, "content of " + name.toUtf8() + '\n'));
    }

    void cleanupTestCase() { leaveDesktop(); }

    void firstStart()
    {
        m_mainWindow = startThroughOnboarding();
        QVERIFY2(m_mainWindow, qPrintable(startReport()));
    }

    // After a scan of the watched folders the queue lists a plan for each file, each held with the guard's
    // reason in a box of its own.
    void queueShowsTheHeldPlans()
    {
        QVERIFY(click(phrase(QStringLiteral("扫描预览")), QStringLiteral("push button")));
        QVERIFY(click(phrase(QStringLiteral("复查队列"))));
        const auto shown = [this] { return plannedRows().size() == 3 && seen().named(heldText()).size() == 3; };
        QTest::qWaitFor(shown, patienceMs);
        QVERIFY2(shown(), qPrintable(seen().dump()));
        QVERIFY(readDestinations());
        screenshot(*m_mainWindow, QStringLiteral("queue-held"));
        m_shown = true;
    }

    // Run Selected with only held plans ticked runs nothing and says why, naming the box that releases them.
    void runSelectedSaysWhy()
    {
        QVERIFY2(m_shown, "the queue never showed the plans");
        waitForQuiet();
        const std::optional<AccessibleEntry> row =
            waitFor(QStringLiteral("invoice-2026-11.pdf"), QStringLiteral("check box"));
        QVERIFY(row);
        // A click on the file's name ticks its row.
        const QRect area = restingArea(row->node);
        QVERIFY(XDisplay::click(QPoint(area.left() + 80, area.top() + 12)));
        QTest::qWait(500);
        screenshot(*m_mainWindow, QStringLiteral("queue-ticked"));
        QVERIFY(click(phrase(QStringLiteral("执行所选")), QStringLiteral("push button")));
        const QString why = phrase(QStringLiteral("未执行任何动作：所选方案都位于不到一天前新建、尚未确认的文件夹中。"
                                                  "在方案所在行取消勾选“%@”即可执行。"),
                                   {heldText()});
        const QString alertTitle =
            ZavikLocalizer::text(ZavikLocalizationKey::unableToCompleteOperation, m_journey.language);
        const std::optional<AccessibleEntry> alert = waitFor(alertTitle);
        screenshot(*m_mainWindow, QStringLiteral("queue-why"));
        QVERIFY2(alert, qPrintable(seen().dump()));
        QCOMPARE(alert->description, why);
        QVERIFY(
            click(ZavikLocalizer::text(ZavikLocalizationKey::ok, m_journey.language), QStringLiteral("push button")));
        QVERIFY(waitForGone(alertTitle));
        for (const QString &source : std::as_const(m_sources))
            QVERIFY(QFile::exists(source));
    }

    // Released on their rows, the plans run: every file at the place its row named, unchanged.
    void releaseAndRun()
    {
        QVERIFY2(m_shown, "the queue never showed the plans");
        QVERIFY2(releaseEveryHeldPlan(), qPrintable(seen().dump()));
        screenshot(*m_mainWindow, QStringLiteral("queue-released"));
        QVERIFY(click(phrase(QStringLiteral("执行")), QStringLiteral("push button")));
        QTest::qWaitFor([this] { return arrivedAsPlanned(); }, patienceMs);
        screenshot(*m_mainWindow, QStringLiteral("queue-run"));
        QVERIFY2(arrivedAsPlanned(), qPrintable(QStringList(m_destinations.values()).join(u", ")));
        QTRY_VERIFY_WITH_TIMEOUT(plannedRows().isEmpty(), patienceMs);
    }

    // The session ends as a logout ends it, and the views said nothing on the way.
    void quit()
    {
        const QString wrong = endSession();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
};

QTEST_GUILESS_MAIN(TestReviewQueue)
#include "tst_review_queue.moc"
