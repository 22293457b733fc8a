/*
 * Checks the figures computed from a list of operation logs: totals, today, the last 30 days,
 * seven daily entries, and breakdowns by file type and action. The helpers create logs with a
 * chosen time, path, action and size, and pass them on with a fixed reference time, so results do
 * not depend on the current date. Day boundaries follow local time, which is why main() fixes the
 * time zone before any test runs.
 */
#include "model/historical_organization_metrics.h"
#include "model/zavik_localizer.h"

#include <QTest>

#include <ctime>

namespace {

// Without a time specification QDateTime uses local time, so the result depends on the zone set in
// main(). Call it from inside tests: a constant at namespace scope would be built before main()
// runs. The default of noon keeps a log away from the day boundaries.
QDateTime local(int y, int m, int d, int h = 12, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s));
}

// Leaves the outcome and the undo members at their defaults, which count as completed and not
// undone. Tests that need another state change the returned log.
OperationLog logAt(const QDateTime &createdAt, const QString &source = QStringLiteral("/in/a.pdf"),
                   const QString &destination = QStringLiteral("/out/a.pdf"),
                   RuleActionKind kind = RuleActionKind::moveToFolder, qint64 bytes = 100)
{
    OperationLog log;
    log.createdAt = createdAt;
    log.sourceURL = QUrl::fromLocalFile(source);
    log.destinationURL = QUrl::fromLocalFile(destination);
    log.actionKind = kind;
    log.byteSize = bytes;
    return log;
}

// Passed to the metrics as the way to size a log. A log without a recorded size adds 0 bytes but
// is still an item.
qint64 sizeOf(const OperationLog &log)
{
    return log.byteSize.value_or(0);
}

// Fixes the language to English, so type labels can be compared with the results of phrase().
HistoricalOrganizationMetrics build(const QList<OperationLog> &logs, const QDateTime &reference)
{
    return HistoricalOrganizationMetrics::build(logs, ZavikLanguage::english, reference, sizeOf);
}

QString phrase(const char *source)
{
    return ZavikLocalizer::phrase(QString::fromUtf8(source), ZavikLanguage::english);
}

} // namespace

class TestHistoricalOrganizationMetrics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With no logs there are still seven daily entries, oldest first, all zero. The reference is
    // 09:00 on 15 June, yet the entries are dated at midnight, from 9 June to 15 June.
    void emptyHistory()
    {
        const auto metrics = build({}, local(2026, 6, 15, 9));
        QCOMPARE(metrics.totalItems + metrics.totalBytes + metrics.todayItems + metrics.last30DaysItems +
                     metrics.last30DaysBytes + metrics.folderItems,
                 0);
        QVERIFY(metrics.fileTypeStats.isEmpty() && metrics.actionStats.isEmpty());
        QCOMPARE(metrics.recentDailyStats.size(), 7);
        QCOMPARE(metrics.recentDailyStats.first().date, local(2026, 6, 9, 0));
        QCOMPARE(metrics.recentDailyStats.last().date, local(2026, 6, 15, 0));
        for (const HistoricalDailyStat &day : metrics.recentDailyStats)
            QCOMPARE(day.itemCount + day.byteCount, 0);
    }

    // Six logs go in and one counts. Two are undone and three have an outcome other than
    // completed; all five carry 100 bytes, while the valid one has 7, so a total of 7 also shows
    // which log was taken.
    void onlyCompletedLogsNotUndoneCount()
    {
        const QDateTime reference = local(2026, 6, 15);
        OperationLog undone = logAt(reference);
        undone.canUndo = false;
        undone.canRedo = true;
        // Undone, and a later run took the redo away: still nothing organised.
        OperationLog undoneForGood = logAt(reference);
        undoneForGood.canUndo = false;
        undoneForGood.undoneAt = reference.addSecs(-60);
        QList<OperationLog> logs{undone, undoneForGood};
        for (OperationLogOutcome outcome :
             {OperationLogOutcome::failed, OperationLogOutcome::skipped, OperationLogOutcome::interrupted}) {
            OperationLog log = logAt(reference);
            log.outcome = outcome;
            logs.append(log);
        }
        OperationLog locked = logAt(reference, "/in/b.pdf", "/out/b.pdf", RuleActionKind::moveToFolder, 7);
        locked.canUndo = false; // still counts: done and not undone
        logs.append(locked);

        int calls = 0;
        const auto metrics = HistoricalOrganizationMetrics::build(logs, ZavikLanguage::english, reference,
                                                                  [&calls](const OperationLog &log) {
                                                                      ++calls;
                                                                      return sizeOf(log);
                                                                  });
        QCOMPARE(metrics.totalItems, 1);
        QCOMPARE(metrics.totalBytes, 7);
        QCOMPARE(metrics.todayItems, 1);
        // One call for each of the six logs would give 6 and fail, so logs that do not count must
        // not all be sized.
        QVERIFY(calls >= 1 && calls <= 5);
    }

    // Reference day 2 April 2026; Berlin changed to summer time on 29 March, inside the window.
    void windowEdges_data()
    {
        // For 2 April the seven days start on 27 March (5 days in March and 2 in April). The 30
        // days start on 4 March (28 and 2). Both spans include the reference day, and index 6 is
        // today.
        QTest::addColumn<QDateTime>("createdAt");
        QTest::addColumn<bool>("today");
        QTest::addColumn<bool>("inWindow");
        QTest::addColumn<int>("dailyIndex"); // -1: not among the seven days

        QTest::newRow("start of today") << local(2026, 4, 2, 0) << true << true << 6;
        // This is later than the reference time of 15:00 but still counts as today: the limit is
        // the end of the day, not the reference itself.
        QTest::newRow("end of today") << local(2026, 4, 2, 23, 59, 59) << true << true << 6;
        QTest::newRow("end of yesterday") << local(2026, 4, 1, 23, 59, 59) << false << true << 5;
        QTest::newRow("late on the short day") << local(2026, 3, 29, 23, 30) << false << true << 2;
        // 29 March has only 23 hours here. Going back four times 24 hours from midnight on 2 April
        // leads to 23:00 on 28 March, which would put this log at index 2 instead of 1, so days
        // have to be counted by the calendar.
        QTest::newRow("before the change") << local(2026, 3, 28, 23, 30) << false << true << 1;
        QTest::newRow("oldest of the seven") << local(2026, 3, 27, 0) << false << true << 0;
        QTest::newRow("day before the seven") << local(2026, 3, 26, 23, 59, 59) << false << true << -1;
        QTest::newRow("first window day, midnight") << local(2026, 3, 4, 0) << false << true << -1;
        QTest::newRow("day before the window") << local(2026, 3, 3, 23, 59, 59) << false << false << -1;
        // Logs dated after the reference day belong to no window, though windowEdges() still
        // expects them in the overall total.
        QTest::newRow("tomorrow") << local(2026, 4, 3, 0) << false << false << -1;
        QTest::newRow("next year") << local(2027, 1, 1) << false << false << -1;
        // Berlin is two hours ahead of UTC on this date, so 22:30 on 1 April is 00:30 on 2 April.
        // The time has to be converted to local time before its date is taken.
        QTest::newRow("given in UTC, local today")
            << QDateTime(QDate(2026, 4, 1), QTime(22, 30), Qt::UTC) << true << true << 6;
    }

    // Places a single log of 100 bytes and checks every figure it may touch. The total and both
    // breakdowns cover the whole history and stay at one for any date; the other figures depend on
    // the row.
    void windowEdges()
    {
        QFETCH(QDateTime, createdAt);
        QFETCH(bool, today);
        QFETCH(bool, inWindow);
        QFETCH(int, dailyIndex);

        const auto metrics = build({logAt(createdAt)}, local(2026, 4, 2, 15));
        QCOMPARE(metrics.totalItems, 1);
        QCOMPARE(metrics.actionStats.size(), 1);
        QCOMPARE(metrics.fileTypeStats.size(), 1);
        QCOMPARE(metrics.todayItems, today ? 1 : 0);
        QCOMPARE(metrics.last30DaysItems, inWindow ? 1 : 0);
        QCOMPARE(metrics.last30DaysBytes, inWindow ? 100 : 0);
        QCOMPARE(metrics.recentDailyStats.size(), 7);
        for (int i = 0; i < 7; ++i) {
            const HistoricalDailyStat &day = metrics.recentDailyStats.at(i);
            // Adds calendar days and then asks for the start of each, so the expected midnights
            // stay right across the change of clocks.
            QCOMPARE(day.date, QDate(2026, 3, 27).addDays(i).startOfDay());
            QCOMPARE(day.itemCount, i == dailyIndex ? 1 : 0);
            QCOMPARE(day.byteCount, i == dailyIndex ? 100 : 0);
        }
    }

    // Groups logs by type without regard to letter case. Known image extensions share one entry,
    // while an unknown extension gets its own, labelled in capitals. Names without an extension
    // count as folders, and so does ".config", whose only dot comes first. The compressed bundle
    // counts as an archive, although its source has no extension.
    void fileTypes()
    {
        const QDateTime t = local(2026, 6, 1);
        const auto m = RuleActionKind::moveToFolder;
        const QList<OperationLog> logs{
            logAt(t, "/in/IMG_1.JPG", "/out/IMG_1.JPG", m, 10),
            logAt(t, "/in/img_2.jpg", "/out/img_2.jpg", m, 10),
            logAt(t, "/in/shot.Png", "/out/shot.Png", m, 10),
            logAt(t, "/in/a.XYZ", "/out/a.XYZ", m, 50),
            logAt(t, "/in/b.xyz", "/out/b.xyz", m, 50),
            logAt(t, "/in/c.xYz", "/out/c.xYz", m, 50),
            logAt(t, "/in/Projects", "/out/Projects", m, 1),
            logAt(t, "/in/.config", "/out/.config", m, 1),
            logAt(t, "/in/bundle", "/out/bundle.zip", RuleActionKind::compressToArchive, 5),
        };
        const auto metrics = build(logs, t);
        QCOMPARE(metrics.folderItems, 2);
        // Sorted by item count, then by bytes: XYZ with 150 goes before the images with 30 since
        // both have 3 items, and folders with 2 items go before the archive despite holding fewer
        // bytes.
        const QList<HistoricalFileTypeStat> expected{
            {QStringLiteral("XYZ"), 3, 150, QStringLiteral("doc")},
            {phrase("图片"), 3, 30, QStringLiteral("photo")},
            {phrase("文件夹"), 2, 2, QStringLiteral("folder")},
            {phrase("归档"), 1, 5, QStringLiteral("archivebox")},
        };
        QCOMPARE(metrics.fileTypeStats, expected);
    }

    // The action used twice comes first. The other three tie at 1 item and 3 bytes and must come
    // out in a fixed order, which differs from the input, where moveToFolder was first.
    void actionOrder()
    {
        const QDateTime t = local(2026, 6, 1);
        QList<OperationLog> logs;
        for (RuleActionKind kind :
             {RuleActionKind::moveToFolder, RuleActionKind::compressToArchive, RuleActionKind::runShortcut,
              RuleActionKind::runShortcut, RuleActionKind::copyToFolder})
            logs.append(logAt(t, "/in/a.pdf", "/out/a.pdf", kind, 3));
        const auto metrics = build(logs, t);
        const QList<HistoricalActionStat> expected{
            {RuleActionKind::runShortcut, 2, 6},
            {RuleActionKind::compressToArchive, 1, 3},
            {RuleActionKind::copyToFolder, 1, 3},
            {RuleActionKind::moveToFolder, 1, 3},
        };
        QCOMPARE(metrics.actionStats, expected);
    }
};

// Written out instead of using a Qt Test main macro, because the zone has to be set before the
// first local time is built. The result of qExec() becomes the exit code, so failed tests give a
// value other than 0.
int main(int argc, char **argv)
{
    // Day boundaries are checked in a zone with daylight-saving changes.
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library take over the new TZ value; it has to follow qputenv() and come before
    // the tests.
    tzset();
    TestHistoricalOrganizationMetrics test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_historical_organization_metrics.moc"
