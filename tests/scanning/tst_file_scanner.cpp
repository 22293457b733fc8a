#include "scanning/file_scanner.h"
#include "scanning/scan_workers.h"
#include "support_documents.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace zavik;

namespace {

// Creates missing parent directories first, so a test can name a deep path straight away, and
// replaces the content of an existing file. The default content is one byte, which is the size the
// tests expect for such files. A failed check marks the running test as failed but returns from
// this helper alone.
void writeFile(const QString &path, const QByteArray &content = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Sets a directory's modification time, so a test can tell "changed" apart without waiting.
void setModified(const QString &path, qint64 seconds)
{
    // Access and modification time get the same whole second with zero nanoseconds, so a second
    // call with the same number restores exactly the date a cached snapshot was taken with.
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Identity and default branch are given with -c ahead of the subcommand, so commits work on a
// machine without any git configuration. A git that cannot start, takes over ten seconds, crashes
// or exits with a nonzero code gives false.
bool runGit(const QString &directory, const QStringList &arguments)
{
    QProcess git;
    git.setWorkingDirectory(directory);
    git.start(
        QStringLiteral("/usr/bin/git"),
        QStringList{"-c", "user.name=Test", "-c", "user.email=test@example.invalid", "-c", "init.defaultBranch=main"} +
            arguments);
    return git.waitForFinished(10'000) && git.exitStatus() == QProcess::NormalExit && git.exitCode() == 0;
}

MonitoredFolder folderAt(const QString &path)
{
    return MonitoredFolder::transient(QUrl::fromLocalFile(path));
}

// Cuts the root and the slash after it: with root "/tmp/w" of 6 characters, "/tmp/w/a/b.txt" is
// read from position 7 as "a/b.txt". The root must therefore be passed without a trailing slash.
// The map sorts its keys, so expected key lists must be sorted too, and two records for one path
// would collapse into one.
QMap<QString, FileRecord> byRelativePath(const QList<FileRecord> &records, const QString &root)
{
    QMap<QString, FileRecord> map;
    for (const FileRecord &record : records)
        map.insert(record.url.toLocalFile().mid(root.size() + 1), record);
    return map;
}

// A git runner that never succeeds and counts its calls.
struct FailingGit {
    // Shared by copies of the runner, because the scanner works with its own copy while the test
    // reads the count from this one. It also lets the const call operator count.
    std::shared_ptr<int> calls = std::make_shared<int>(0);
    std::optional<QSet<QString>> operator()(const QString &, const CancellationToken &) const
    {
        ++*calls;
        return std::nullopt;
    }
};

// Counts the documents handed to the PDF library; may cancel a walk from inside its first lookup.
struct CountingPdfReader {
    // Shared between copies like the git counter, and atomic because lookups of one walk may run
    // on several workers at once.
    std::shared_ptr<std::atomic_int> reads = std::make_shared<std::atomic_int>(0);
    // A copy of the walk's token. The cancellation test relies on cancelling this copy having
    // effect on the walk that was given the original.
    std::optional<CancellationToken> cancelOnRead;

    // Counts first, then cancels, then still reads the document, so a lookup that has begun ends
    // normally even though it stopped the walk around it.
    std::optional<QString> operator()(const QString &path) const
    {
        ++*reads;
        if (cancelOnRead) cancelOnRead->cancel();
        return pdfCreatorOrProducer(path);
    }
    // What a fresh process would have: no answers remembered yet.
    std::unique_ptr<SourceApplicationCache> freshAnswers() const
    {
        // The callback holds a copy of this reader, and the copy shares the counter. Reads made
        // through several answer caches therefore add up in one number, which the tests compare
        // across simulated processes.
        return std::make_unique<SourceApplicationCache>(
            [reader = *this](const QString &path) { return SourceApplication::sourceApplication(path, reader); });
    }
};

QMap<QString, std::optional<QString>> sourceApplications(const QList<FileRecord> &records, const QString &root)
{
    // The optional is kept as the value, so a file without an answer stays distinct from a file
    // the walk did not return.
    QMap<QString, std::optional<QString>> answers;
    // Called on a temporary map, asKeyValueRange takes the map over into the range, so the entries
    // stay alive for the whole loop.
    for (const auto &[path, record] : byRelativePath(records, root).asKeyValueRange())
        answers.insert(path, record.sourceApplication);
    return answers;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the test of the same name. Tests that touch the disk make their own
// temporary directory, so they do not depend on files of an earlier one.
class TestFileScanner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One tree covers the keep and skip rules together. Names such as dist or Build are dropped
    // below a project root, while target outside a project is kept. The outermost marker wins:
    // app/nested has its own Cargo.toml, yet its files belong to app. A directory such as
    // Tool.xcodeproj marks a project without its content being listed, and the hidden .x.uproject
    // marks none.
    void walkKeepsTheRightFilesWithTheirProjectContext()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path() + "/w";
        for (const char *file : {"readme.txt",
                                 "settings.json",
                                 ".hidden.txt",
                                 ".secret/a.txt",
                                 "Logs/a.txt",
                                 "deep/SAVED/s.txt",
                                 "target/t.txt",
                                 "Foo.app/Contents/x.txt",
                                 "photo.JPG",
                                 "noext",
                                 "app/package.json",
                                 "app/src/main.txt",
                                 "app/src/server.log",
                                 "app/src/view.swift",
                                 "app/node_modules/x/i.txt",
                                 "app/Build/out/o.txt",
                                 "app/.venv/lib/l.txt",
                                 "app/dist/d.txt",
                                 "app/nested/Cargo.toml",
                                 "app/nested/src/n.txt",
                                 "app/App.xcodeproj/project.pbxproj",
                                 "xc/Tool.xcodeproj/p.txt",
                                 "xc/notes.txt",
                                 "hidden/.x.uproject",
                                 "hidden/h.txt",
                                 "share/Trash/files/t.txt",
                                 "share/.Trash-1000/files/u.txt"})
            writeFile(root + "/" + file);
        // Followed, the first link would lead the walk back into its own root without end, and the
        // others would report the same files twice. None of the three may yield a record.
        QVERIFY(QFile::link(root, root + "/loop"));
        QVERIFY(QFile::link(root + "/readme.txt", root + "/link.txt"));
        QVERIFY(QFile::link(root + "/app", root + "/deep/app-link"));

        const QList<FileRecord> records = FileScanner().scan(folderAt(root), FileScanner::unlimited, nullptr, false);
        const auto found = byRelativePath(records, root);
        const QString app = root + "/app";
        const QString xc = root + "/xc";
        const QMap<QString, std::optional<QString>> expected{
            {"readme.txt", std::nullopt}, {"target/t.txt", std::nullopt}, {"photo.JPG", std::nullopt},
            {"noext", std::nullopt},      {"app/package.json", app},      {"app/src/main.txt", app},
            {"app/src/view.swift", app},  {"app/nested/Cargo.toml", app}, {"app/nested/src/n.txt", app},
            {"xc/notes.txt", xc},         {"hidden/h.txt", std::nullopt}, {"share/Trash/files/t.txt", std::nullopt},
        };
        QCOMPARE(found.keys(), expected.keys());
        // The map above swallows duplicates, so the plain list is counted as well to catch a file
        // reported twice.
        QCOMPARE(records.size(), expected.size());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const ProjectContext &context = found.value(it.key()).projectContext;
            QVERIFY2(context.projectRootPath == it.value(), qPrintable(it.key()));
            QCOMPARE(context.isInProject, it.value().has_value());
            QVERIFY(!context.isBuildArtifact);
            // Negating the optional asks whether it is unset. There is no repository in this tree,
            // so the answer must be absent; a stored false would fail here.
            QVERIFY(!context.isGitTracked);
        }

        const FileRecord readme = found.value("readme.txt");
        QCOMPARE(readme.name, "readme.txt");
        QCOMPARE(readme.fileExtension, "txt");
        QCOMPARE(readme.category, FileCategory::documents);
        QCOMPARE(readme.byteSize, 1);
        QCOMPARE(readme.folderURL, QUrl::fromLocalFile(root));
        QCOMPARE(readme.modifiedAt, QFileInfo(root + "/readme.txt").lastModified().toUTC());
        // The extension is stored in lower case, and the image category depends on it, since the
        // category lookup itself knows lower-case names alone.
        QCOMPARE(found.value("photo.JPG").fileExtension, "jpg");
        QCOMPARE(found.value("photo.JPG").category, FileCategory::images);
        QCOMPARE(found.value("noext").fileExtension, QString());
        QCOMPARE(found.value("noext").category, FileCategory::other);
        QCOMPARE(found.value("app/package.json").category, FileCategory::code);
    }

    void skipRulesApplyOnlyBelowTheWatchedFolder()
    {
        QTemporaryDir temporary;
        // The watched folder carries the name of a build directory and is a project root at the
        // same time. Its own name must not hide it, while dist inside it is skipped both directly
        // below the root and further down in lib.
        const QString build = temporary.path() + "/build";
        writeFile(build + "/package.json");
        writeFile(build + "/a.txt");
        writeFile(build + "/dist/d.txt");
        writeFile(build + "/lib/dist/e.txt");
        const auto inBuild =
            byRelativePath(FileScanner().scan(folderAt(build), FileScanner::unlimited, nullptr, false), build);
        QCOMPARE(inBuild.keys(), QStringList({"a.txt", "package.json"}));
        QCOMPARE(inBuild.value("a.txt").projectContext.projectRootPath, build);

        const QString caches = temporary.path() + "/Caches";
        writeFile(caches + "/c.txt");
        QCOMPARE(FileScanner().scan(folderAt(caches), FileScanner::unlimited, nullptr, false).size(), 1);

        // Watching /p/docs while /p is a repository: no project is seen above the watched folder.
        writeFile(temporary.path() + "/p/.git/HEAD");
        writeFile(temporary.path() + "/p/docs/d.txt");
        const auto docs =
            FileScanner().scan(folderAt(temporary.path() + "/p/docs"), FileScanner::unlimited, nullptr, false);
        QCOMPARE(docs.size(), 1);
        QVERIFY(!docs.first().projectContext.isInProject);
    }

    void tagsAndCreationDates_data()
    {
        QTest::addColumn<QStringList>("tags");
        QStringList many; // longer than one small read of the attribute
        // Counting 0 to 79 gives 10 tags of 12 characters, 70 of 13 and 79 commas: 120 + 910 + 79
        // = 1109 bytes in the attribute.
        for (int i = 0; i < 80; ++i)
            many.append(QStringLiteral("Tag number %1").arg(i));
        QTest::newRow("none") << QStringList();
        QTest::newRow("two") << QStringList({"Red", "Work"});
        QTest::newRow("long value") << many;
    }

    void tagsAndCreationDates()
    {
        QFETCH(QStringList, tags);
        QTemporaryDir temporary;
        writeFile(temporary.path() + "/t.txt");
        const QByteArray value = tags.join(',').toUtf8();
        // The row without tags sets no attribute at all, so it still runs on a file system that
        // keeps none; the other rows are skipped there instead of failing.
        if (!tags.isEmpty() && ::setxattr(QFile::encodeName(temporary.path() + "/t.txt").constData(), "user.xdg.tags",
                                          value.constData(), value.size(), 0) != 0)
            QSKIP("the file system keeps no user extended attributes");
        const auto records = FileScanner().scan(folderAt(temporary.path()), FileScanner::unlimited, nullptr, false);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().finderTags, tags);
        // The lookup of a single file must report the same tags as the walk, even with both of its
        // optional lookups switched off.
        const auto single = FileScanner().record(QUrl::fromLocalFile(temporary.path() + "/t.txt"),
                                                 QUrl::fromLocalFile(temporary.path()), false, false);
        QVERIFY(single);
        QCOMPARE(single->finderTags, tags);
        const auto status = itemStatus(QFile::encodeName(temporary.path() + "/t.txt"));
        // Whether a creation date exists depends on the file system, so the test compares its
        // presence with what the status call reports and expects no fixed answer.
        QCOMPARE(records.first().createdAt.has_value(), status->createdNanoseconds.has_value());
    }

    // The URLs of a walk are made without QUrl::fromLocalFile; they must be the very URLs it makes.
    void recordURLsAreThoseOfTheirPaths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("report.pdf");
        QTest::newRow("spaces") << QStringLiteral("my  report (1).pdf");
        // The name contains a percent sign followed by two hex digits. If it were put into a URL
        // unescaped, %41 would read back as the letter A and the record would point at another
        // file.
        QTest::newRow("percent") << QStringLiteral("100% done %41.txt");
        // Unescaped, the # would start a fragment and the ? a query, cutting the path short.
        QTest::newRow("url delimiters") << QStringLiteral("a#b?c;d=e&f+g@h:i.txt");
        QTest::newRow("brackets and quotes") << QStringLiteral("[x]{y}'z\"<>|^`.txt");
        QTest::newRow("non-ASCII") << QStringLiteral("报告 Übersicht ①.txt");
    }

    void recordURLsAreThoseOfTheirPaths()
    {
        QFETCH(QString, name);
        QTemporaryDir temporary;
        // The directory name needs escaping as well, so the second path checks the part of the URL
        // that comes from the parent and not just the file name.
        QVERIFY(QDir(temporary.path()).mkpath(QStringLiteral("sub %20 dir")));
        const QStringList paths{temporary.path() + QLatin1Char('/') + name,
                                temporary.path() + QStringLiteral("/sub %20 dir/") + name};
        for (const QString &path : paths)
            writeFile(path);

        const auto records = FileScanner().scan(folderAt(temporary.path()), FileScanner::unlimited, nullptr, false);

        QCOMPARE(records.size(), paths.size());
        for (const FileRecord &record : records) {
            QVERIFY(paths.contains(record.url.toLocalFile()));
            const QUrl expected = QUrl::fromLocalFile(record.url.toLocalFile());
            QCOMPARE(record.url, expected);
            // Both the encoded and the display form are compared on top of equality, so a URL that
            // differs in how its characters are escaped would show up in one of them.
            QCOMPARE(record.url.toString(QUrl::FullyEncoded), expected.toString(QUrl::FullyEncoded));
            QCOMPARE(record.url.toString(), expected.toString());
        }
    }

    // Tracking has three answers: true for a committed file, false for one in a repository that
    // git does not track, ignored or not, and unset where there is no repository. The plain folder
    // shows that being in a project does not imply having a git answer. The name with a space
    // checks that paths from git are taken whole.
    void gitStatusOfARealRepository()
    {
        QTemporaryDir temporary;
        const QString repository = temporary.path() + "/repo";
        writeFile(repository + "/tracked.txt");
        writeFile(repository + "/sub/tracked two.txt");
        QVERIFY(runGit(repository, {"init", "-q"}));
        QVERIFY(runGit(repository, {"add", "."}));
        QVERIFY(runGit(repository, {"commit", "-q", "-m", "first"}));
        writeFile(repository + "/.gitignore", "ignored.txt\n");
        writeFile(repository + "/ignored.txt");
        writeFile(repository + "/untracked.txt");
        writeFile(temporary.path() + "/plain/package.json");
        writeFile(temporary.path() + "/plain/p.txt");

        const auto found = byRelativePath(
            FileScanner().scan(folderAt(temporary.path()), FileScanner::unlimited, nullptr, false), temporary.path());
        QCOMPARE(found.value("repo/tracked.txt").projectContext.isGitTracked, std::optional(true));
        QCOMPARE(found.value("repo/sub/tracked two.txt").projectContext.isGitTracked, std::optional(true));
        QCOMPARE(found.value("repo/untracked.txt").projectContext.isGitTracked, std::optional(false));
        QCOMPARE(found.value("repo/ignored.txt").projectContext.isGitTracked, std::optional(false));
        QCOMPARE(found.value("plain/p.txt").projectContext.isGitTracked, std::nullopt);
        QVERIFY(found.value("plain/p.txt").projectContext.isInProject);
    }

    // A repository can name a program in its configuration that git then starts by itself. A scan
    // must get its git answer without starting that program.
    void repositoryConfigurationRunsNoProgram()
    {
        QTemporaryDir temporary;
        const QString repository = temporary.path() + "/repo";
        const QString marker = temporary.path() + "/marker";
        const QString hook = temporary.path() + "/hook.sh";
        writeFile(repository + "/a.txt");
        // The hook leaves a file behind as proof that it ran, and fails so that git does not rely
        // on its output.
        writeFile(hook, QStringLiteral("#!/bin/sh\ntouch '%1'\nexit 1\n").arg(marker).toUtf8());
        QVERIFY(QFile::setPermissions(hook, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(runGit(repository, {"init", "-q"}));
        QVERIFY(runGit(repository, {"add", "a.txt"}));
        QVERIFY(runGit(repository, {"commit", "-q", "-m", "first"}));
        QVERIFY(runGit(repository, {"config", "core.fsmonitor", hook}));
        // This control run must come before the scan. Without it, a hook that could not run for
        // some other reason would make the final check pass while proving nothing.
        QVERIFY(runGit(repository, {"ls-files"})); // a plain run does start the hook
        QVERIFY(QFile::exists(marker));
        // The marker is removed again so that finding it after the scan could only mean the scan
        // started the hook.
        QVERIFY(QFile::remove(marker));

        const auto records = FileScanner().scan(folderAt(repository), FileScanner::unlimited, nullptr, false);
        QCOMPARE(records.size(), 1);
        // The true answer shows that git was really asked, so the missing marker does not simply
        // come from skipping git.
        QCOMPARE(records.first().projectContext.isGitTracked, std::optional(true));
        QVERIFY(!QFile::exists(marker));
    }

    void gitVariablesOfOurOwnEnvironmentChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("value"); // relative to the other repository
        QTest::newRow("repository") << QByteArray("GIT_DIR") << QStringLiteral(".git");
        QTest::newRow("index") << QByteArray("GIT_INDEX_FILE") << QStringLiteral(".git/index");
    }

    // The other repository tracks b.txt but not a.txt. Were the variable passed on to the
    // scanner's git, the answer for a.txt would come from the wrong repository or index and would
    // not be true.
    void gitVariablesOfOurOwnEnvironmentChangeNothing()
    {
        QFETCH(QByteArray, name);
        QFETCH(QString, value);
        QTemporaryDir temporary;
        const QString repository = temporary.path() + "/repo";
        const QString other = temporary.path() + "/other";
        writeFile(repository + "/a.txt");
        writeFile(other + "/b.txt");
        for (const QString &root : {repository, other}) {
            QVERIFY(runGit(root, {"init", "-q"}));
            QVERIFY(runGit(root, {"add", "."}));
            QVERIFY(runGit(root, {"commit", "-q", "-m", "first"}));
        }

        // Set after both repositories are finished, because runGit starts git with this process's
        // environment and would itself be led astray.
        qputenv(name.constData(), QFile::encodeName(other + "/" + value));
        // Runs on an early return from a failed check too, so the variable does not leak into the
        // tests that follow.
        const auto restore = qScopeGuard([&] { qunsetenv(name.constData()); });
        const auto records = FileScanner().scan(folderAt(repository), FileScanner::unlimited, nullptr, false);
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().projectContext.isGitTracked, std::optional(true));
    }

    void gitFailuresAreRememberedForTheWalk()
    {
        QTemporaryDir temporary;
        for (const char *file : {"r/.git/HEAD", "r/a.txt", "r/b.txt", "r/sub/c.txt", "s/.git/HEAD", "s/d.txt"})
            writeFile(temporary.path() + "/" + file);
        const FailingGit git;
        const FileScanner scanner(git);
        const auto records = scanner.scan(folderAt(temporary.path() + "/r"), FileScanner::unlimited, nullptr, false);
        QCOMPARE(records.size(), 3);
        // Three files in two directories share one failed call, because the failure is kept for
        // the repository during the walk instead of being tried again per file.
        QCOMPARE(*git.calls, 1);
        for (const FileRecord &record : records)
            QVERIFY(!record.projectContext.isGitTracked);
        scanner.scan(folderAt(temporary.path()), FileScanner::unlimited, nullptr, false); // two roots
        // The second walk asks once for r and once for s, so 1 + 2 = 3. The failure of r was not
        // carried over from the first walk.
        QCOMPARE(*git.calls, 3);

        // A git that outlives its time limit is stopped and counts as a failure.
        const QString slowGit = temporary.path() + "/slow-git";
        // With exec the shell becomes the sleep itself, so stopping the started process ends the
        // sleep too and leaves no child running.
        writeFile(slowGit, "#!/bin/sh\nexec sleep 30\n");
        QVERIFY(QFile::setPermissions(slowGit, QFile::ReadOwner | QFile::ExeOwner));
        GitTrackedFiles limited{slowGit, std::chrono::milliseconds(100), std::chrono::milliseconds(100)};
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(limited(temporary.path() + "/r", CancellationToken()), std::nullopt);
        // The script would sleep for 30 seconds and the limits are 100 milliseconds, so a bound of
        // ten seconds tells a stopped process from an awaited one and leaves room for a slow
        // machine.
        QVERIFY(timer.elapsed() < 10'000);
        GitTrackedFiles missing{temporary.path() + "/no-such-git"};
        QCOMPARE(missing(temporary.path() + "/r", CancellationToken()), std::nullopt);
    }

    void replayFromTheSnapshotCache()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        writeFile(root + "/a.txt", "one");
        writeFile(root + "/sub/b.txt");
        // Dates are set after the files are written, because creating an entry moves the date of
        // its directory.
        setModified(root, 1'600'000'000);
        setModified(root + "/sub", 1'600'000'000);
        DirectorySnapshotCache cache;
        const FileScanner scanner;
        const MonitoredFolder folder = folderAt(root);
        const auto first = scanner.scan(folder, FileScanner::unlimited, &cache, true);
        QCOMPARE(first.size(), 2);
        QVERIFY(cache.snapshot(root) && cache.snapshot(root + "/sub"));
        // The two entries are a.txt and the directory sub; b.txt belongs to the snapshot of sub.
        QCOMPARE(cache.snapshot(root)->entries.size(), 2);
        // Taking the dirty paths also clears them, so later checks see just what the walks since
        // then have stored.
        QCOMPARE(cache.takeDirtyPaths().size(), 2);

        // Content changes do not move the directory's date: the stored record comes back as it was,
        // same id, with the folder of this walk.
        writeFile(root + "/a.txt", "longer");
        // Sets the date the snapshot was taken with once more, so the replay does not depend on
        // how the file system treats the rewrite.
        setModified(root, 1'600'000'000);
        MonitoredFolder renamed = folder;
        // The trailing slash makes this URL differ from the one of the first walk, so the check on
        // folderURL can tell whether the stored value was replaced.
        renamed.url = QUrl::fromLocalFile(root + "/");
        const auto replayed = scanner.scan(renamed, FileScanner::unlimited, &cache, true);
        QCOMPARE(replayed.size(), 2);
        for (qsizetype i = 0; i < 2; ++i) {
            QCOMPARE(replayed.at(i).id, first.at(i).id);
            // The stored size is still 3, from "one", although the file now holds the 6 bytes of
            // "longer". The listing without pruning further down then finds the 6.
            QCOMPARE(replayed.at(i).byteSize, first.at(i).byteSize);
            QCOMPARE(replayed.at(i).folderURL, renamed.url);
        }
        QVERIFY(cache.takeDirtyPaths().isEmpty());

        // Without pruning the directories are listed again and stored afresh.
        const auto listed = scanner.scan(folder, FileScanner::unlimited, &cache, false);
        QCOMPARE(byRelativePath(listed, root).value("a.txt").byteSize, 6);
        QCOMPARE(cache.takeDirtyPaths().size(), 2);

        // A new date on a directory brings a fresh listing of it alone.
        writeFile(root + "/sub/c.txt");
        // Creating c.txt changes sub but not the root, so the root keeps its pinned date and is
        // replayed while sub alone is stored again.
        setModified(root + "/sub", 1'600'000'100);
        const auto relisted = byRelativePath(scanner.scan(folder, FileScanner::unlimited, &cache, true), root);
        QCOMPARE(relisted.keys(), QStringList({"a.txt", "sub/b.txt", "sub/c.txt"}));
        const auto pending = cache.takeDirtyPaths();
        QCOMPARE(pending.size(), 1);
        QCOMPARE(pending.first().first, root + "/sub");
    }

    // Replayed directories and ones listed afresh, nested in each other, come out in the order a walk
    // without the cache gives, whole or cut short by a limit, with every record's size counted once.
    void aReplayKeepsTheWalkOrderAmongFreshListings()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        const QStringList files{
            "r1.txt",   "r2.txt",   "a/a1.txt", "a/a2.txt", "a/fresh/f1.txt", "a/fresh/f2.txt", "a/fresh/deep/d1.txt",
            "b/b1.txt", "b/b2.txt", "b/b3.txt", "c/c1.txt"};
        // The sizes run from 1 to 11 bytes, all different, so a size that is left out or counted
        // twice changes the total.
        for (qsizetype i = 0; i < files.size(); ++i)
            writeFile(root + '/' + files.at(i), QByteArray(int(i + 1), 'x'));
        for (const QString &directory : {"", "/a", "/a/fresh", "/a/fresh/deep", "/b", "/c"})
            setModified(root + directory, 1'600'000'000);
        DirectorySnapshotCache cache;
        const FileScanner scanner;
        const auto paths = [](const QList<FileRecord> &records) {
            QStringList list;
            for (const FileRecord &record : records)
                list.append(record.url.toLocalFile());
            return list;
        };
        QCOMPARE(scanner.scan(folderAt(root), FileScanner::unlimited, &cache, true).size(), files.size());

        // One directory in the middle changes: it is listed afresh between replayed ones.
        writeFile(root + "/a/fresh/f3.txt", "yyyy");
        setModified(root + "/a/fresh", 1'600'000'100);
        // A walk without the cache serves as the reference, since the order in which a file system
        // lists entries cannot be written down in advance.
        const QStringList uncached = paths(scanner.scan(folderAt(root), FileScanner::unlimited, nullptr, false));
        QCOMPARE(uncached.size(), files.size() + 1);
        qint64 totalBytes = 0;
        const auto replayed =
            scanner.scan(folderAt(root), FileScanner::unlimited, &cache, true, {}, nullptr, &totalBytes);
        QCOMPARE(paths(replayed), uncached);
        // The eleven files hold 11 * 12 / 2 = 66 bytes and the new one adds 4, so the total is 70.
        QCOMPARE(totalBytes, qint64(files.size() * (files.size() + 1) / 2 + 4));
        for (const FileRecord &record : replayed)
            QCOMPARE(record.folderURL, folderAt(root).url);

        // Tries each limit from 0 to 12, so the cut falls once at every position, including the
        // borders between replayed and fresh directories, and must always give the matching start
        // of the uncached order.
        for (qsizetype limit = 0; limit <= uncached.size(); ++limit)
            QCOMPARE(paths(scanner.scan(folderAt(root), limit, &cache, true)), uncached.first(limit));
    }

    void aNewProjectMarkerDropsTheCachedDescendants()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        writeFile(root + "/a/b/c/settings.json");
        writeFile(root + "/a/b/c/f.txt");
        DirectorySnapshotCache cache;
        const FileScanner scanner;
        // Outside a project settings.json is left out, so f.txt is the one record. After a becomes
        // a project, the same file must appear.
        QCOMPARE(scanner.scan(folderAt(root), FileScanner::unlimited, &cache, true).size(), 1);
        writeFile(root + "/a/package.json");
        // This date lies before the one the first walk saw. A directory counts as changed when its
        // date differs, not only when it is newer.
        setModified(root + "/a", 1'600'000'000);
        const auto found = byRelativePath(scanner.scan(folderAt(root), FileScanner::unlimited, &cache, true), root);
        QCOMPARE(found.keys(), QStringList({"a/b/c/f.txt", "a/b/c/settings.json", "a/package.json"}));
        QCOMPARE(found.value("a/b/c/f.txt").projectContext.projectRootPath, root + "/a");
        // The dates of b and c did not move, so their snapshots would have been replayed with the
        // old project context and without settings.json. Version 1 shows they were dropped once,
        // while a was renewed through its own date and stays at 0.
        QCOMPARE(cache.version(root + "/a/b"), 1u);
        QCOMPARE(cache.version(root + "/a/b/c"), 1u);
        QCOMPARE(cache.version(root + "/a"), 0u);
    }

    void leavesOutNamesThatDoNotSurviveDecoding()
    {
        QTemporaryDir temporary;
        const QByteArray root = QFile::encodeName(temporary.path());
        // Uses the system calls directly, because a QString cannot carry these raw bytes to the
        // disk unchanged. O_EXCL makes the call fail if two names turn out to be the same file.
        const auto create = [&](const QByteArray &name, qsizetype size) {
            const int fd = ::open((root + '/' + name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, QByteArray(size, 'x').constData(), size_t(size)), ssize_t(size));
            ::close(fd);
        };
        // Latin-1 "café" decodes to the same text as the UTF-8 replacement character spelled out, which
        // is a valid name of its own and must keep its own record.
        create("caf\xe9.txt", 100);
        create("caf\xef\xbf\xbd.txt", 10);
        // The directory name cannot be decoded either, so the walk must not enter it and inner.txt
        // gets no record.
        QCOMPARE(::mkdir((root + "/bad\xff").constData(), 0700), 0);
        create("bad\xff/inner.txt", 1);
        create("ok.txt", 2);

        DirectorySnapshotCache cache;
        const FileScanner scanner;
        for (int walk = 0; walk < 2; ++walk) {
            QList<UndecodableNames> undecodable;
            const auto found = byRelativePath(
                scanner.scan(folderAt(temporary.path()), FileScanner::unlimited, &cache, true, {}, &undecodable),
                temporary.path());
            QCOMPARE(found.keys(), QStringList({QStringLiteral("caf\uFFFD.txt"), QStringLiteral("ok.txt")}));
            // Both names decode to the same text, so the size tells them apart: 10 bytes is the
            // file with the valid name, 100 would be the other one.
            QCOMPARE(found.value(QStringLiteral("caf\uFFFD.txt")).byteSize, 10);
            // Listed afresh on the second walk too, so the count does not vanish behind the cache.
            QCOMPARE(undecodable, QList<UndecodableNames>({{temporary.path(), 2}}));
        }
    }

    void limitsAndCancellation()
    {
        QTemporaryDir temporary;
        for (int i = 0; i < 10; ++i)
            writeFile(temporary.path() + QStringLiteral("/f%1.txt").arg(i));
        DirectorySnapshotCache cache;
        const FileScanner scanner;
        QVERIFY(scanner.scan(folderAt(temporary.path()), 0, &cache, true).isEmpty());
        QCOMPARE(scanner.scan(folderAt(temporary.path()), 3, &cache, true).size(), 3);
        // A listing cut off by the limit must not be stored, or later replays would miss the other
        // seven files. The same holds for the cancelled walk below; the first complete one is
        // stored.
        QVERIFY(!cache.snapshot(temporary.path()));
        CancellationToken cancel;
        cancel.cancel();
        QVERIFY(scanner.scan(folderAt(temporary.path()), FileScanner::unlimited, &cache, true, cancel).isEmpty());
        QVERIFY(!cache.snapshot(temporary.path()));
        QCOMPARE(scanner.scan(folderAt(temporary.path()), FileScanner::unlimited, &cache, true).size(), 10);
        QVERIFY(cache.snapshot(temporary.path()));
    }

    // A document is opened once per version of it: not again on a replay, nor on a full walk with
    // the snapshots dropped, nor in a process that starts from the remembered answers.
    void creatorsAreReadOncePerFileVersion()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        QMap<QString, std::optional<QString>> expected;
        for (int i = 0; i < 6; ++i) {
            const QString name = QStringLiteral("docs/report-%1.pdf").arg(i);
            writeFile(root + "/" + name, TestDocuments::pdfWithInfo("/Creator (Writer " + QByteArray::number(i) + ")"));
            expected.insert(name, QStringLiteral("Writer %1").arg(i));
        }
        writeFile(root + "/top.pdf", TestDocuments::pdfWithInfo("/Producer (Engine)"));
        // Named .pdf but without PDF content, like the empty file after it. Both must come back
        // without an answer and without reaching the reader.
        writeFile(root + "/docs/cut-short.pdf", QByteArray("PK\x03\x04 partial download"));
        writeFile(root + "/docs/empty.pdf", QByteArray());
        expected.insert("top.pdf", QStringLiteral("Engine"));
        expected.insert("docs/cut-short.pdf", std::nullopt);
        expected.insert("docs/empty.pdf", std::nullopt);
        setModified(root, 1'600'000'000);
        setModified(root + "/docs", 1'600'000'000);

        const CountingPdfReader reader;
        const auto answers = reader.freshAnswers();
        const FileScanner scanner(GitTrackedFiles{}, answers.get());
        const MonitoredFolder folder = folderAt(root);
        DirectorySnapshotCache cache;
        QCOMPARE(sourceApplications(scanner.scan(folder, FileScanner::unlimited, &cache, true), root), expected);
        // Nine files are named .pdf, but just the six reports and top.pdf reach the reader, so the
        // count is 7.
        QCOMPARE(*reader.reads, 7);
        QCOMPARE(sourceApplications(scanner.scan(folder, FileScanner::unlimited, &cache, true), root), expected);
        QCOMPARE(sourceApplications(scanner.scan(folder, FileScanner::unlimited, &cache, false), root), expected);
        // Neither the replay nor the full listing opened a document again, though the full listing
        // did build its records anew.
        QCOMPARE(*reader.reads, 7);

        // A later process: no snapshots, no answers in memory, only what was handed over.
        const auto later = reader.freshAnswers();
        const FileScanner laterScanner(GitTrackedFiles{}, later.get());
        DirectorySnapshotCache fresh;
        // Hands the learned answers to a cache without snapshots. The directories have to be
        // listed again, so an unchanged read count shows that the answers came from this transfer.
        fresh.creators().hydrate(cache.creators().takeChanged());
        QCOMPARE(sourceApplications(laterScanner.scan(folder, FileScanner::unlimited, &fresh, true), root), expected);
        QCOMPARE(*reader.reads, 7);

        // A new modification time is a new version of the document.
        writeFile(root + "/docs/report-0.pdf", TestDocuments::pdfWithInfo("/Creator (Writer 0)"));
        setModified(root + "/docs/report-0.pdf", 1'600'000'500);
        // The directory's date has to move as well, otherwise its snapshot would be replayed and
        // the new version of the file would not be noticed.
        setModified(root + "/docs", 1'600'000'500);
        QCOMPARE(sourceApplications(laterScanner.scan(folder, FileScanner::unlimited, &fresh, true), root), expected);
        QCOMPARE(*reader.reads, 8);
        // Just the reread document counts as changed; answers received through hydrate are not
        // handed out again.
        QCOMPARE(fresh.creators().takeChanged().size(), 1);
    }

    void cancellationDuringLookupsPublishesNothing()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        for (int i = 0; i < 40; ++i)
            writeFile(root + QStringLiteral("/d%1.pdf").arg(i), TestDocuments::pdfWithInfo("/Creator (Writer)"));
        writeFile(root + "/notes.txt");
        // The first lookup cancels the walk while 40 documents are waiting, so a walk that ignored
        // the token would show up clearly in the read count.
        CountingPdfReader reader;
        const CancellationToken cancel;
        reader.cancelOnRead = cancel;
        const auto answers = reader.freshAnswers();
        DirectorySnapshotCache cache;
        FileScanner(GitTrackedFiles{}, answers.get())
            .scan(folderAt(root), FileScanner::unlimited, &cache, true, cancel);
        // Only the lookups already under way finish; none is started afterwards.
        QVERIFY2(*reader.reads <= scanWorkerCount(), qPrintable(QString::number(*reader.reads)));
        // A cancelled walk stores nothing: no snapshot, nothing to save and no remembered answers,
        // so the next walk does not build on half a result.
        QVERIFY(!cache.snapshot(root));
        QVERIFY(cache.takeDirtyPaths().isEmpty());
        QVERIFY(cache.creators().takeChanged().isEmpty());
    }

    void recordsForChosenItems()
    {
        QTemporaryDir temporary;
        const QString root = temporary.path();
        writeFile(root + "/dir/one.txt");
        writeFile(root + "/dir/two.txt");
        writeFile(root + "/single.pdf");
        writeFile(root + "/server.log");
        writeFile(root + "/proj/package.json");
        writeFile(root + "/proj/sub/in.txt");
        const FileScanner scanner;
        const auto records =
            scanner.records({QUrl::fromLocalFile(root + "/single.pdf"), QUrl::fromLocalFile(root + "/dir"),
                             QUrl::fromLocalFile(root + "/server.log"), QUrl::fromLocalFile(root + "/missing.txt"),
                             QUrl::fromLocalFile(root + "/proj/sub/in.txt")},
                            FileScanner::unlimited);
        // The order follows the request: single.pdf gives 1, dir gives 2, the log and the missing
        // file give none, and in.txt gives 1, so it sits at index 3.
        QCOMPARE(records.size(), 4);
        QCOMPARE(records.first().name, "single.pdf");
        QCOMPARE(records.first().folderURL, QUrl::fromLocalFile(root));
        // A chosen directory acts as the watched folder of its files, while a file chosen by
        // itself gets its parent.
        QCOMPARE(records.at(1).folderURL, QUrl::fromLocalFile(root + "/dir"));
        // Judged from its own parent, a file below a project root is not in the project.
        QVERIFY(!records.at(3).projectContext.isInProject);
        // The limit applies across the whole request and also cuts inside a directory: dir alone
        // would give two records.
        QCOMPARE(
            scanner.records({QUrl::fromLocalFile(root + "/dir"), QUrl::fromLocalFile(root + "/single.pdf")}, 1).size(),
            1);

        QVERIFY(!scanner.record(QUrl::fromLocalFile(root + "/dir"), QUrl::fromLocalFile(root), true, true));
        QVERIFY(!scanner.record(QUrl::fromLocalFile(root + "/missing"), QUrl::fromLocalFile(root), true, true));
        QVERIFY(!scanner.record(QUrl::fromLocalFile(root + "/server.log"), QUrl::fromLocalFile(root), true, true));
        writeFile(root + "/proj/debug.log");
        // A log file is refused inside a project folder just as it is outside one.
        QVERIFY(!scanner.record(QUrl::fromLocalFile(root + "/proj/debug.log"), QUrl::fromLocalFile(root), true, true));
        const auto quiet =
            scanner.record(QUrl::fromLocalFile(root + "/Screenshot 1.pdf"), QUrl::fromLocalFile(root), false, false);
        QVERIFY(!quiet); // does not exist yet
        writeFile(root + "/Screenshot 1.pdf");
        const auto plain =
            scanner.record(QUrl::fromLocalFile(root + "/Screenshot 1.pdf"), QUrl::fromLocalFile(root), false, false);
        QVERIFY(plain && !plain->sourceApplication && !plain->projectContext.isGitTracked);
        const auto asked =
            scanner.record(QUrl::fromLocalFile(root + "/Screenshot 1.pdf"), QUrl::fromLocalFile(root), true, true);
        // The file holds a single byte and so no document information. With the lookups switched
        // on it still gets a source application, which the quiet call before left unset.
        QVERIFY(asked && asked->sourceApplication);

        // The file's directory does not exist, so there is no date to report and the result is
        // unset.
        QCOMPARE(FileScanner::sourceDirectoryCreatedAt(QUrl::fromLocalFile(root + "/gone/f.txt")), std::nullopt);
    }

    void projectFacts_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("root");
        QTest::addColumn<bool>("artifact");
        // The root's own name is not judged, even when it is that of a build directory; only the
        // parts of the path below it count.
        QTest::newRow("the root itself") << "/p/build"
                                         << "/p/build" << false;
        QTest::newRow("below the root") << "/p/build/dist"
                                        << "/p/build" << true;
        QTest::newRow("any letter case") << "/p/Node_Modules/x"
                                         << "/p" << true;
        QTest::newRow("plain folder") << "/p/src/lib"
                                      << "/p" << false;
    }

    void projectFacts()
    {
        QFETCH(QString, path);
        QFETCH(QString, root);
        QFETCH(bool, artifact);
        QCOMPARE(FileScanner::isInsideBuildArtifact(path, root), artifact);
    }

    void ancestorsAndCategories()
    {
        // The list runs from the root down to the path and includes both ends.
        QCOMPARE(FileScanner::ancestorDirectoryPaths("/w/a/b", "/w"), QStringList({"/w", "/w/a", "/w/a/b"}));
        QCOMPARE(FileScanner::ancestorDirectoryPaths("/w", "/w"), QStringList({"/w"}));
        // The path starts with the same characters as "/w" but lies in a different directory, so
        // the comparison must respect the slash and the result is empty.
        QCOMPARE(FileScanner::ancestorDirectoryPaths("/wx/a", "/w"), QStringList());
        QCOMPARE(FileScanner::category(u"jpg"), FileCategory::images);
        // The lookup does not fold case, so callers must pass the extension in lower case, as the
        // walk does for photo.JPG.
        QCOMPARE(FileScanner::category(u"JPG"), FileCategory::other);
        QCOMPARE(FileScanner::category(u""), FileCategory::other);
        QCOMPARE(FileScanner::category(u"yml"), FileCategory::code);
    }
};

// Runs the tests on a core application without a display. The moc output has to be included
// afterwards because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestFileScanner)
#include "tst_file_scanner.moc"
