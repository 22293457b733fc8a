/*
 * Runs batch undo and redo over operation logs with real files in a temporary directory and checks
 * what the returned outcome lists as done, missing, kept or failed. A callback given to the
 * service's file manager sees the path of each step and answers with an errno, or 0 to let it go
 * on; the tests use it to refuse a path, record the touched names or advance a fake clock. The
 * tests share one directory, which is emptied before each run. Results are compared in the order
 * the executor reports them, so the order of the walk is checked as well.
 */
#include "execution/undo_redo_executor.h"
#include "model/standardized_path.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace std::chrono_literals;
using Step = zavik::FileManager::Step;

namespace {

// Creates an empty file, with its parent folders first because opening a file doesn't create them.
// A failed QVERIFY in a helper marks the test as failed but returns only from the helper.
void writeFile(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
}

} // namespace

class TestUndoRedoExecutor : public QObject {
    Q_OBJECT

private:
    // Moves of "n.txt" from in/ to out/, the files at out/, newest (highest n) first as the history lists them.
    QList<OperationLog> movedFiles(int count)
    {
        // Only the out/ side gets files, the state after the moves have happened; in/ is left for
        // the undo to fill. With count 5 the list holds 5, 4, 3, 2, 1, so logs[1] is "4.txt".
        QList<OperationLog> logs;
        for (int n = count; n >= 1; --n) {
            OperationLog log;
            log.sourceURL = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("in/%1.txt").arg(n)));
            log.destinationURL = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("out/%1.txt").arg(n)));
            writeFile(log.destinationURL.toLocalFile());
            logs.append(log);
        }
        return logs;
    }

    // Reduces results to file names and keeps their order, so a comparison checks the sequence
    // too. The folder is dropped, which lets undo and redo be compared with the same lists.
    static QStringList names(const QList<UndoRedoFileResult> &results)
    {
        QStringList names;
        for (const UndoRedoFileResult &result : results)
            names.append(QFileInfo(result.restoredURL.toLocalFile()).fileName());
        return names;
    }

    // Shared by all tests and data rows of the class, and removed from disk when the object is
    // destroyed.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row. Without it, the
    // in/5.txt restored by one row would still occupy the target of the next row's undo.
    void init()
    {
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
    }

    // A refusal ends the walk; a file that is gone is listed and passed; local tags never reach the disk.
    void walk_data()
    {
        // "denied" and "gone" are paths relative to the temporary directory, with an empty string
        // for none. "missing" is the number of logs listed as missing, and "stopped" tells whether
        // an error is reported.
        QTest::addColumn<QString>("denied");
        QTest::addColumn<QString>("gone");
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<int>("missing");
        QTest::addColumn<bool>("stopped");
        QTest::newRow("all") << "" << "" << QStringList{"5.txt", "tag", "3.txt", "2.txt", "1.txt"} << 0 << false;
        // The walk undoes 5, answers the tag, meets the refusal at 3 and stops, so 2 and 1 don't
        // appear although nothing is wrong with them.
        QTest::newRow("third denied") << "out/3.txt" << "" << QStringList{"5.txt", "tag"} << 0 << true;
        QTest::newRow("first denied") << "out/5.txt" << "" << QStringList{} << 0 << true;
        // In contrast to a refusal, the absent 2 is counted as missing without an error, and 1
        // after it is still undone.
        QTest::newRow("one gone") << "" << "out/2.txt" << QStringList{"5.txt", "tag", "3.txt", "1.txt"} << 1 << false;
    }

    void walk()
    {
        QFETCH(QString, denied);
        QFETCH(QString, gone);
        QFETCH(QStringList, done);
        QFETCH(int, missing);
        QFETCH(bool, stopped);
        QList<OperationLog> logs = movedFiles(5);
        // out/4.txt stays on disk although its log is now a tag, so an executor that treated it
        // like a move would be caught by the last check on the touched names.
        logs[1].actionKind = RuleActionKind::assignLocalTag; // "4": the tag's own source answers
        logs[1].sourceURL = QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("tag")));
        if (!gone.isEmpty()) QFile::remove(m_dir.filePath(gone));
        QStringList touched;
        OrganizationService service;
        // Notes each path before it answers, so refused steps are recorded too. EACCES stands in
        // for a real permission failure, which file modes would not give when the tests run as
        // root.
        service.fileManager = zavik::FileManager([&](Step, const QString &path) {
            touched.append(QFileInfo(path).fileName());
            return !denied.isEmpty() && path == m_dir.filePath(denied) ? EACCES : 0;
        });
        const UndoRedoBatchOutcome outcome = UndoRedoExecutor::performFileSystemUndo(logs, service);
        QCOMPARE(names(outcome.results), done);
        QCOMPARE(outcome.missingLogIDs.size(), missing);
        QCOMPARE(outcome.firstError.has_value(), stopped);
        QVERIFY(!touched.contains(QStringLiteral("4.txt")));
    }

    // A copy's undo never takes the copy of an original that is gone; one whose original a later log of the
    // walk brings back (a pipeline's move, listed after the copy as a restart may list them) waits for it.
    void copyWaitsForItsOriginal_data()
    {
        // "done" lists the undone logs in the order they were carried out, "kept" counts the logs
        // left as they are, and "backup" is what remains in the Backup folder.
        QTest::addColumn<bool>("movedOn"); // else the original was deleted for good
        QTest::addColumn<QStringList>("done");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QStringList>("backup");
        // The logs are listed copy first, yet the move is undone first: only once in/a.txt is back
        // may the copy be removed.
        QTest::newRow("original moved on") << true << QStringList{"move", "copy"} << 0 << QStringList{};
        // With no move to bring in/a.txt back, Backup/a.txt is the last remaining file. Its log is
        // kept, and this is not reported as an error.
        QTest::newRow("original deleted") << false << QStringList{} << 1 << QStringList{"a.txt"};
    }

    void copyWaitsForItsOriginal()
    {
        QFETCH(bool, movedOn);
        QFETCH(QStringList, done);
        QFETCH(int, kept);
        QFETCH(QStringList, backup);
        // The data folder holds the user's trash on a freedesktop system. Pointing it into the
        // temporary directory keeps whatever the undo puts there away from the real one, so it has
        // to be set before the undo runs.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        const auto url = [this](const QString &path) { return QUrl::fromLocalFile(m_dir.filePath(path)); };
        OperationLog copy;
        copy.actionKind = RuleActionKind::copyToFolder;
        copy.sourceURL = url(QStringLiteral("in/a.txt"));
        copy.destinationURL = url(QStringLiteral("Backup/a.txt"));
        writeFile(copy.destinationURL.toLocalFile());
        // The copy goes in first and the move is appended after it, the order in which a plain
        // front-to-back walk would reach the copy too early.
        QList<OperationLog> logs{copy};
        if (movedOn) {
            OperationLog move;
            move.sourceURL = copy.sourceURL;
            move.destinationURL = url(QStringLiteral("Sorted/a.txt"));
            writeFile(move.destinationURL.toLocalFile());
            logs.append(move);
        }
        const UndoRedoBatchOutcome outcome = UndoRedoExecutor::performFileSystemUndo(logs, OrganizationService());
        QStringList undone;
        // Tells the two logs apart by ID, since both have the same source and the same file name.
        for (const UndoRedoFileResult &result : outcome.results)
            undone.append(result.logID == copy.id ? QStringLiteral("copy") : QStringLiteral("move"));
        QCOMPARE(undone, done);
        QCOMPARE(outcome.keptLogIDs.size(), kept);
        QVERIFY(!outcome.firstError);
        // Listing a folder that doesn't exist gives an empty list, so this holds whether or not an
        // emptied Backup folder is left behind.
        QCOMPARE(QDir(m_dir.filePath(QStringLiteral("Backup"))).entryList(QDir::Files), backup);
        QCOMPARE(QFileInfo::exists(copy.sourceURL.toLocalFile()), movedOn);
    }

    // Slices close after so many logs or so long, whichever comes first; the last one always comes.
    void slices()
    {
        const QList<OperationLog> logs = movedFiles(7);
        // A clock that moves only when the test says so. The file manager callback advances it and
        // slicing.now reads it, both by reference, so the time limit is tested without waiting.
        auto clock = std::chrono::steady_clock::time_point();
        OrganizationService service;
        service.fileManager = zavik::FileManager([&](Step, const QString &path) {
            if (path.endsWith(QStringLiteral("5.txt"))) clock += 300ms; // one slow step
            return 0;
        });
        QList<QStringList> delivered;
        UndoRedoExecutor::Slicing slicing;
        slicing.maximumLogs = 3;
        slicing.now = [&clock] { return clock; };
        slicing.deliver = [&delivered](const UndoRedoBatchOutcome &slice) { delivered.append(names(slice.results)); };
        const UndoRedoBatchOutcome whole = UndoRedoExecutor::performFileSystemUndo(logs, service, slicing);
        // Seven logs at three per slice give 3, 3 and 1. The last slice is delivered although it
        // reached neither limit.
        QCOMPARE(delivered, (QList<QStringList>{{"7.txt", "6.txt", "5.txt"}, {"4.txt", "3.txt", "2.txt"}, {"1.txt"}}));
        // The returned outcome covers the whole walk, in addition to the slices already delivered.
        QCOMPARE(whole.results.size(), 7);

        delivered.clear();
        // A count of 100 is out of reach for seven logs, so only time can close a slice here. The
        // slow step at 5.txt ends the first one after three logs, and the other four arrive
        // together.
        slicing.maximumLogs = 100;
        // Needs the undo above to have run, as the redo moves those same files from in/ back to
        // out/. It goes through the logs in the same order.
        const UndoRedoBatchOutcome back = UndoRedoExecutor::performFileSystemRedo(logs, service, slicing);
        QCOMPARE(back.results.size(), 7);
        QCOMPARE(delivered, (QList<QStringList>{{"7.txt", "6.txt", "5.txt"}, {"4.txt", "3.txt", "2.txt", "1.txt"}}));
    }
};

QTEST_GUILESS_MAIN(TestUndoRedoExecutor)
#include "tst_undo_redo_executor.moc"
