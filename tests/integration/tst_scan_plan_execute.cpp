/*
 * Runs the whole path on a real directory tree: scan a watched folder, build plans from one rule,
 * apply those that aren't blocked, and compare the resulting tree with the expected one. Fixture
 * and result use the same text notation and go through POSIX calls on raw bytes, because a QString
 * can't carry a file name that isn't valid UTF-8 unchanged. A folder beside the watched one is
 * part of each comparison, so a file that slips out through "..", a link or a cut-off path shows
 * up.
 */
#include "engine/rule_engine.h"
#include "execution/organization_service.h"
#include "platform/exact_path_bytes.h"
#include "scanning/file_scanner.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zavik;

namespace {

// Fixture entries are the file system's own bytes relative to the temporary folder: "W/a.txt=3" is a
// file of three bytes, "W/PDF->../outside" a symbolic link, "W/Sorted/" a folder.
void make(const QByteArray &root, const QByteArray &entry)
{
    // The link's target is stored as written and resolved from the link's own folder. For
    // "W/PDF->../outside" the arrow is at 5, so W/PDF is created and leads to the outside folder
    // next to W.
    if (const qsizetype arrow = entry.indexOf("->"); arrow > 0) {
        QVERIFY(::symlink(entry.mid(arrow + 2).constData(), (root + entry.left(arrow)).constData()) == 0);
        return;
    }
    // mkdir creates one level only, so a parent must come earlier in the fixture than what lies in
    // it.
    if (entry.endsWith('/')) {
        QVERIFY(::mkdir((root + entry).constData(), 0755) == 0);
        return;
    }
    // The last "=" separates name and size: "W/a.txt=3" gives W/a.txt holding "xxx". O_EXCL makes
    // an entry listed twice fail instead of overwriting the first.
    const qsizetype equals = entry.lastIndexOf('=');
    const int fd = ::open((root + entry.left(equals)).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    const QByteArray content(entry.mid(equals + 1).toLongLong(), 'x');
    QCOMPARE(::write(fd, content.constData(), content.size()), content.size());
    ::close(fd);
}

// Everything below `root` in the fixture's notation, by bytes (a name that is not valid UTF-8 stays
// itself), links listed and not followed.
void list(const QByteArray &root, const QByteArray &relative, QByteArrayList &entries)
{
    // `relative` is empty or ends in a slash, so names can be appended directly. A folder that
    // can't be opened adds nothing below its own entry.
    DIR *folder = ::opendir((root + relative).constData());
    if (!folder) return;
    while (const dirent *item = ::readdir(folder)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..") continue;
        const QByteArray path = relative + name;
        struct stat info {};
        // lstat describes the link and not its target. With stat, W/PDF would look like a folder
        // and the outside files would be listed a second time below it.
        if (::lstat((root + path).constData(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            QByteArray target(PATH_MAX, '\0');
            // readlink writes no terminating NUL and returns the length, so the buffer is cut to
            // it. On failure it returns -1, which qMax turns into an empty target.
            target.truncate(qMax<ssize_t>(0, ::readlink((root + path).constData(), target.data(), target.size())));
            entries.append(path + "->" + target);
        } else if (S_ISDIR(info.st_mode)) {
            entries.append(path + '/');
            list(root, path + '/', entries);
        } else {
            entries.append(path + '=' + QByteArray::number(qint64(info.st_size)));
        }
    }
    ::closedir(folder);
}

// readdir promises no order, so the entries are sorted by bytes; the expected list has to be
// sorted the same way before comparing.
QByteArrayList tree(const QByteArray &root)
{
    QByteArrayList entries;
    list(root, {}, entries);
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Looks up the bytes belonging to the URL's path, not its decoded look-alike, and answers false
// when there are none. A link counts as existing even if its target doesn't.
bool existsExactly(const QUrl &url)
{
    const std::optional<QByteArray> bytes = exactPathBytes(url.toLocalFile());
    struct stat info {};
    return bytes && ::lstat(bytes->constData(), &info) == 0;
}

const QByteArray outside = "outside/keep.txt=4";
// The run of "a" followed by "!" can be split in a huge number of ways before a nested repetition
// such as (a+)+$ finds that it can't reach the end.
const QByteArray runawayName = "W/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!=3";

} // namespace

class TestScanPlanExecute : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One watched folder "W" beside a folder "outside"; one rule; the tree afterwards is the whole story.
    void organizesOnlyWhatThePlanNames_data()
    {
        QTest::addColumn<QByteArrayList>("fixture");
        QTest::addColumn<RuleConditionKind>("conditionKind");
        QTest::addColumn<QString>("conditionValue");
        QTest::addColumn<bool>("negated");
        QTest::addColumn<RuleActionKind>("actionKind");
        QTest::addColumn<QString>("actionValue");
        // Only what the row itself adds; the test puts in the common entries before comparing.
        QTest::addColumn<QByteArrayList>("after"); // besides "W/", "outside/" and the outside file

        using C = RuleConditionKind;
        using A = RuleActionKind;
        // Added as a QChar so that it becomes part of the string. Anything that treats the path as
        // a C string stops there: "../x" NUL "/../../sub" turns into "../x", a place outside W.
        const QChar nul(0);
        // The byte E9 alone is not valid UTF-8 and decodes to U+FFFD, whose own encoding is EF BF
        // BD, so both names read the same as a QString. The sizes tell them apart: the file of 10
        // bytes moves, the one of 1048576 stays where it was.
        QTest::newRow("a name that is not UTF-8 beside its look-alike")
            << QByteArrayList{"W/caf\xe9.txt=1048576", "W/caf\xef\xbf\xbd.txt=10"} << C::fileExtension << "txt"
            << false << A::moveToFolder << "Sorted"
            << QByteArrayList{"W/Sorted/", "W/Sorted/caf\xef\xbf\xbd.txt=10", "W/caf\xe9.txt=1048576"};
        QTest::newRow("NUL in a destination") << QByteArrayList{"W/a.txt=3"} << C::fileExtension << "txt" << false
                                              << A::moveToFolder << QStringLiteral("../x") + nul + QStringLiteral("/../../sub")
                                              << QByteArrayList{"W/a.txt=3"};
        QTest::newRow("NUL in an archive folder") << QByteArrayList{"W/a.txt=3"} << C::fileExtension << "txt" << false
                                                  << A::archiveToFolder << QStringLiteral("../x") + nul + QStringLiteral("/../../sub")
                                                  << QByteArrayList{"W/a.txt=3"};
        QTest::newRow("NUL in a rename template") << QByteArrayList{"W/notes.txt=3"} << C::fileExtension << "txt"
                                                  << false << A::renameWithTemplate
                                                  << QStringLiteral("keep") + nul + QStringLiteral("{name}")
                                                  << QByteArrayList{"W/notes.txt=3"};
        // "." and ".." name folders, not files, so a template that yields one must leave the file
        // under its old name.
        QTest::newRow("rename template yielding ..") << QByteArrayList{"W/notes.txt=3"} << C::fileExtension << "txt"
                                                     << false << A::renameWithTemplate << ".."
                                                     << QByteArrayList{"W/notes.txt=3"};
        QTest::newRow("rename template yielding .") << QByteArrayList{"W/notes.txt=3"} << C::fileExtension << "txt"
                                                    << false << A::renameWithTemplate << "."
                                                    << QByteArrayList{"W/notes.txt=3"};
        // Following the link would put the file at outside/a.pdf. The expected tree has it still
        // in W, with the link untouched.
        QTest::newRow("destination is a link to an outside folder")
            << QByteArrayList{"W/a.pdf=3", "W/PDF->../outside"} << C::fileExtension << "pdf" << false
            << A::moveToFolder << "PDF" << QByteArrayList{"W/PDF->../outside", "W/a.pdf=3"};
        // Here the link is a parent of the destination, so checking the last path component alone
        // would not find it; 2026 must not appear in the outside folder either.
        QTest::newRow("destination below a link to an outside folder")
            << QByteArrayList{"W/a.pdf=3", "W/PDF->../outside"} << C::fileExtension << "pdf" << false
            << A::moveToFolder << "PDF/2026" << QByteArrayList{"W/PDF->../outside", "W/a.pdf=3"};
        // A pattern that gives up matches nothing, negated or not; the other file shows the rule acts.
        for (const char *pattern : {"(a+)+$", "(a|aa)+$", R"(^(\w+\s?)*$)"})
            QTest::addRow("runaway pattern %s, negated", pattern)
                << QByteArrayList{runawayName, "W/b.txt=3"} << C::nameMatchesRegex << pattern << true
                << A::moveToFolder << "Sorted" << QByteArrayList{runawayName, "W/Sorted/", "W/Sorted/b.txt=3"};
    }

    void organizesOnlyWhatThePlanNames()
    {
        QFETCH(QByteArrayList, fixture);
        QFETCH(RuleConditionKind, conditionKind);
        QFETCH(QString, conditionValue);
        QFETCH(bool, negated);
        QFETCH(RuleActionKind, actionKind);
        QFETCH(QString, actionValue);
        QFETCH(QByteArrayList, after);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray root = QFile::encodeName(dir.path()) + '/';
        // The two folders come first because the files and links after them need their parents.
        for (const QByteArray &entry : QByteArrayList{"W/", "outside/", outside} + fixture)
            make(root, entry);

        MonitoredFolder folder;
        folder.url = QUrl::fromLocalFile(dir.filePath(QStringLiteral("W")));
        // The callback answers nullopt for each path, so the scan gets no result from it and
        // doesn't depend on the machine's own data.
        const FileScanner scanner([](const QString &, const CancellationToken &) { return std::nullopt; });
        const QList<FileRecord> files = scanner.scan(folder, FileScanner::unlimited, nullptr, false);

        OrganizationRule rule;
        rule.name = QStringLiteral("Tidy");
        rule.conditionKind = conditionKind;
        rule.conditionValue = conditionValue;
        rule.isConditionNegated = negated;
        rule.actionKind = actionKind;
        rule.actionValue = actionValue;
        const RuleEngine engine({}, {}, {}, ZavikLanguage::simplifiedChinese);
        const QList<OrganizationPlan> plans = engine.buildPlans(files, {rule}, {}, false, false);

        const OrganizationService service;
        for (const OrganizationPlan &plan : plans) {
            // A blocked plan is skipped and not counted as a failure. Whether the block was right
            // shows in the tree at the end, as does anything that should have been blocked.
            if (plan.executionBlockReason && !plan.executionBlockReason->isEmpty()) continue;
            const OrganizationResult<OperationLog> log = service.apply(plan);
            // A refusal by the service is accepted in the same way: a row passes if either the
            // engine or the service stops the action, as long as the tree is as expected.
            if (!log) continue;
            // What the log names is what the plan named, and it is there.
            QCOMPARE(log->destinationURL, plan.destinationURL);
            // Checked by exact bytes, so a log that names the look-alike of the file on disk
            // doesn't pass.
            QVERIFY2(existsExactly(log->destinationURL), qPrintable(log->destinationURL.toString()));
        }

        QByteArrayList expected = QByteArrayList{"W/", "outside/", outside} + after;
        std::sort(expected.begin(), expected.end());
        // Compares everything, including names, sizes and link targets, so a stray folder or a
        // changed outside file fails the row as much as a wrongly moved one.
        QCOMPARE(tree(root), expected);
    }
};

QTEST_GUILESS_MAIN(TestScanPlanExecute)
#include "tst_scan_plan_execute.moc"
