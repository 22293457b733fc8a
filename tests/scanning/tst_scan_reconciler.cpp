/*
 * Checks the static functions of ScanReconciler, which scan monitored folders into one list of
 * records and compare or merge such lists. The first test scans real files in a temporary
 * directory; the others feed in hand-made records, paths and deltas with fixed dates. The helpers
 * above the class build those inputs and reduce results to plain strings that QCOMPARE can print.
 * The class has no fields, so the tests share no state and need no order.
 */
#include "scanning/scan_reconciler.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace zavik;

namespace {

// The defaults are equal for each record, so two records differ only in what a test passes. The
// path goes in as spelled, so /w/./gone stays distinct from /w/gone until the tested code matches
// them.
FileRecord fileAt(const QString &path, const QString &folder = QStringLiteral("/w"), qint64 size = 1,
                  QDateTime modified = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC))
{
    FileRecord record;
    record.url = QUrl::fromLocalFile(path);
    record.name = path.section('/', -1);
    record.folderURL = QUrl::fromLocalFile(folder);
    record.byteSize = size;
    record.modifiedAt = modified;
    return record;
}

QStringList paths(const QList<FileRecord> &records)
{
    QStringList list;
    for (const FileRecord &record : records)
        list.append(record.url.toLocalFile());
    return list;
}

// Parent directories are made first, since QFile::open does not create them.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// The summary of 7 files and 70 bytes matches nothing on disk, so a test can tell a summary that
// was recomputed from one left alone.
MonitoredFolder folder(const QString &path, bool enabled = true)
{
    MonitoredFolder result = MonitoredFolder::transient(QUrl::fromLocalFile(path));
    result.isEnabled = enabled;
    result.fileCount = 7;
    result.totalBytes = 70;
    return result;
}

} // namespace

class TestScanReconciler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The folders w and w/in overlap: f.txt counts in both summaries (w has 3 + 2 = 5 bytes in two
    // files) but appears once in the merged list, under w/in.
    void scanFoldersSummarisesAndMergesOverlaps()
    {
        QTemporaryDir temporary;
        const QString w = temporary.path() + "/w";
        writeFile(w + "/a.txt", "aaa");
        writeFile(w + "/in/f.txt", "ff");
        writeFile(temporary.path() + "/empty/.hidden", "x");
        // Not UTF-8: left out of the files and counted against its folder.
        const int undecodable = ::open((QFile::encodeName(w) + "/in/caf\xe9").constData(), O_WRONLY | O_CREAT, 0600);
        QVERIFY(undecodable >= 0);
        ::close(undecodable);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        // This directory is never created. Being disabled, the folder must come back in its place
        // with its old summary and scan time.
        const MonitoredFolder disabled = folder(temporary.path() + "/off", false);
        const QList<MonitoredFolder> folders{folder(w), folder(w + "/in"), disabled,
                                             folder(temporary.path() + "/empty")};

        // The clock is passed in, so lastScannedAt can be compared exactly.
        const ScanResult result = ScanReconciler::scanFolders(folders, nullptr, false, {}, [&] { return now; });
        QCOMPARE(result.folders.size(), 4);
        QCOMPARE(result.folders.at(0).fileCount, 2);
        QCOMPARE(result.folders.at(0).totalBytes, 5);
        QCOMPARE(result.folders.at(1).fileCount, 1);
        QCOMPARE(result.folders.at(1).lastScannedAt, now);
        QCOMPARE(result.folders.at(2), disabled);
        // The only file there is .hidden, which is not counted, yet the folder is stamped as
        // scanned and its stale 7 and 70 become 0.
        QCOMPARE(result.folders.at(3).fileCount, 0);
        QCOMPARE(result.folders.at(3).totalBytes, 0);
        QCOMPARE(result.folders.at(3).lastScannedAt, now);
        QCOMPARE(result.files.size(), 2);
        const FileRecord inner = *std::find_if(result.files.begin(), result.files.end(),
                                               [](const FileRecord &r) { return r.name == "f.txt"; });
        QCOMPARE(inner.folderURL, QUrl::fromLocalFile(w + "/in"));
        QVERIFY(!result.contentIndexUpdatedFiles);
        QVERIFY(result.contentIndexRemovedURLs.isEmpty());
        // Reported once, under w/in, although w covers the same directory.
        QCOMPARE(result.undecodableNames, QList<UndecodableNames>({{w + "/in", 1}}));

        const ScanResult none = ScanReconciler::scanFolders({}, nullptr, false);
        QVERIFY(none.folders.isEmpty() && none.files.isEmpty() && !none.contentIndexUpdatedFiles);

        // A token cancelled before the start gives no folders at all, not the four passed in.
        CancellationToken cancel;
        cancel.cancel();
        QVERIFY(ScanReconciler::scanFolders(folders, nullptr, false, cancel).folders.isEmpty());
    }

    // Records 1, 3 and 4 are one file in two spellings. The record under /w/in replaces the one
    // under /w but keeps its position; the last one, whose folder path is just as long, does not
    // take over.
    void uniqueRecordsKeepTheInnermostFolderAtTheFirstPosition()
    {
        const QList<FileRecord> records{fileAt("/w/a"), fileAt("/w/in/f", "/w"), fileAt("/w/b"),
                                        fileAt("/w/in/./f", "/w/in"), fileAt("/w/in/f", "/w/i2")};
        const QList<FileRecord> unique = ScanReconciler::uniqueFileRecords(records);
        QCOMPARE(paths(unique), QStringList({"/w/a", "/w/in/./f", "/w/b"}));
        QCOMPARE(unique.at(1).folderURL, QUrl::fromLocalFile("/w/in"));
    }

    // Only a new path, another size or another date counts, down to one millisecond. The result
    // follows the order of the current list.
    void changedFiles()
    {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QList<FileRecord> previous{fileAt("/w/same", "/w", 1, date), fileAt("/w/size", "/w", 1, date),
                                         fileAt("/w/date", "/w", 1, date)};
        QList<FileRecord> current{fileAt("/w/new", "/w", 1, date), fileAt("/w/same", "/w", 1, date),
                                  fileAt("/w/size", "/w", 2, date), fileAt("/w/date", "/w", 1, date.addMSecs(1))};
        current[1].finderTags = {"Red"}; // not a change that counts
        current[1].category = FileCategory::code;
        QCOMPARE(paths(ScanReconciler::changedFiles(current, previous)), QStringList({"/w/new", "/w/size", "/w/date"}));
        QCOMPARE(ScanReconciler::changedFiles(current, {}).size(), 4);
        QVERIFY(ScanReconciler::changedFiles(previous, previous).isEmpty());
    }

    // Two spellings of /w/gone give one URL, and /w/x/../y is reported in its tidied form, /w/y.
    void removedFilesAreReportedOnce()
    {
        const QList<FileRecord> previous{fileAt("/w/gone"), fileAt("/w/kept"), fileAt("/w/./gone"),
                                         fileAt("/w/x/../y")};
        const QList<QUrl> removed = ScanReconciler::removedFileURLs({fileAt("/w/kept")}, previous);
        QCOMPARE(removed, QList<QUrl>({QUrl::fromLocalFile("/w/gone"), QUrl::fromLocalFile("/w/y")}));
    }

    void monitoredFolderPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("innermost") << "/r/a/x"
                                   << "/r/a";
        // The text /r/ab/x also starts with /r/a, so a match must end at a path separator.
        QTest::newRow("sibling prefix") << "/r/ab/x"
                                        << "/r/ab";
        QTest::newRow("the folder itself") << "/r/a"
                                           << "/r/a";
        QTest::newRow("outside") << "/s" << QString();
    }

    void monitoredFolderPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        const auto found = ScanReconciler::monitoredFolderPath(path, {"/r", "/r/a", "/r/ab"});
        QCOMPARE(found.value_or(QString()), expected);
    }

    // Deltas are added to the old summary, but a count does not fall below zero: 3 - 5 gives 0,
    // while 30 + 4 gives 34. A disabled folder ignores its delta, and a folder without one keeps
    // even its scan time.
    void folderSummaryDeltas()
    {
        const QDateTime date = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        MonitoredFolder small = folder("/r");
        small.fileCount = 3;
        small.totalBytes = 30;
        const MonitoredFolder off = folder("/off", false);
        const QList<MonitoredFolder> folders{small, off, folder("/other")};
        QCOMPARE(ScanReconciler::applyingFolderSummaryDeltas({}, folders, date), folders);

        const QHash<QString, FolderSummaryDelta> deltas{{"/r", {-5, 4}}, {"/off", {1, 1}}};
        const auto updated = ScanReconciler::applyingFolderSummaryDeltas(deltas, folders, date);
        QCOMPARE(updated.at(0).fileCount, 0);
        QCOMPARE(updated.at(0).totalBytes, 34);
        QCOMPARE(updated.at(0).lastScannedAt, date);
        QCOMPARE(updated.at(1), off);
        QCOMPARE(updated.at(2), folders.at(2));
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include must follow because a
// Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestScanReconciler)
#include "tst_scan_reconciler.moc"
