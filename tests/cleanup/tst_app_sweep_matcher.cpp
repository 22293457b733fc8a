/*
 * Checks how a file in the Trash is recognised as an application and what can be learned from it.
 * Path rules and candidate lookup work on plain strings, so those tests touch no disk; the reading
 * tests build a Trash and an applications folder in a temporary folder and put real files there.
 * Each data-driven test takes its rows from the function of the same name ending in `_data`, and
 * an empty string in a row stands for "no value". Readings are checked twice: directly, and
 * through the scan targets built from a candidate map.
 */
#include "cleanup/app_sweep_matcher.h"
#include "support_fixture.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Lets the optional be a test data column, so a row can tell "no path" from an empty path.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A record for a fixed home Trash. No file is created behind the URL, so it only suits tests that
// don't read the item.
TrashRecord record(const QString &name)
{
    return {QUrl::fromLocalFile(QStringLiteral("/h/.local/share/Trash/files/") + name), name};
}

// A home Trash and one applications folder in a temporary folder.
struct TrashFixture {
    // The members below are initialised in this order and each builds on earlier ones: both paths
    // need `root`, and `surroundings` needs both paths. The locale is German so that a launcher's
    // `Name[de]` should win over its plain `Name`.
    QTemporaryDir root;
    QString trash = root.filePath(QStringLiteral("Trash"));
    QString applications = root.filePath(QStringLiteral("applications"));
    AppSweepMatcher::Surroundings surroundings{QStringLiteral("de_DE"), QStringList{applications}, trash};

    // Trashes a file with the contents, noting `original` in its .trashinfo when given.
    QString trashed(const QString &name, const QByteArray &contents, const QString &original = {}) const
    {
        const QString path = trash + QStringLiteral("/files/") + name;
        support::writeFile(path, contents);
        // Without `original` no .trashinfo is written, which is how rows get an item whose origin
        // is unknown. The path is percent-encoded with its slashes kept, so a space would be
        // stored as %20 while /home/u/Apps stays as it is.
        if (!original.isEmpty())
            support::writeFile(trash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo"),
                               "[Trash Info]\nPath=" + QUrl::toPercentEncoding(original, "/") +
                                   "\nDeletionDate=2026-01-02T03:04:05\n");
        return path;
    }
};

// Shared by several rows: the German name should be read as "Bearbeiter", and the quoted program
// path, which contains a space, should yield "editor" without the quotes or the %U.
const QByteArray launcher = "[Desktop Entry]\nType=Application\nName=Editor\nName[de]=Bearbeiter\n"
                            "Exec=\"/opt/Editor Pro/bin/editor\" %U\nIcon=org.example.Editor\n";

} // namespace

class AppSweepMatcherTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A path counts when it lies directly in the `files` folder of a home or volume Trash and ends
    // in .desktop or .AppImage, in upper or lower case. The other rows each break one part of that
    // rule.
    void appTrashPath_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        const QString home = QStringLiteral("/h/.local/share/Trash/files/");
        QTest::newRow("launcher") << home + "editor.desktop" << std::optional(home + "editor.desktop");
        QTest::newRow("upper-case AppImage") << home + "Tool.APPIMAGE" << std::optional(home + "Tool.APPIMAGE");
        // The result is the cleaned path: `x/..` cancels out, leaving editor.desktop directly in
        // `files`. Compared uncleaned, it would look like an item inside a folder.
        QTest::newRow("dot segments") << home + "x/../editor.desktop" << std::optional(home + "editor.desktop");
        QTest::newRow("volume .Trash-uid") << "/media/u/stick/.Trash-1000/files/Tool.AppImage"
                                           << std::optional<QString>("/media/u/stick/.Trash-1000/files/Tool.AppImage");
        QTest::newRow("volume .Trash/uid") << "/mnt/disk/.Trash/1000/files/a.desktop"
                                           << std::optional<QString>("/mnt/disk/.Trash/1000/files/a.desktop");
        // Only the top-level item was trashed by itself; a launcher deeper down went along with
        // its folder.
        QTest::newRow("inside a trashed folder") << home + "Folder/editor.desktop" << none;
        QTest::newRow("plain file") << home + "notes.txt" << none;
        QTest::newRow("the Trash root") << QStringLiteral("/h/.local/share/Trash") << none;
        QTest::newRow("the files folder") << home << none;
        // A folder called `files` is not enough, it has to belong to a Trash.
        QTest::newRow("files outside a Trash") << "/h/work/files/editor.desktop" << none;
        QTest::newRow("info file") << "/h/.local/share/Trash/info/editor.desktop.trashinfo" << none;
    }

    void appTrashPath()
    {
        QFETCH(QString, from);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(AppSweepMatcher::appTrashPath(from), expected);
    }

    // An identifier matches a key that equals it or that is followed in it by a dot. So
    // com.example.editor covers com.example.editor.agent but not com.example.editorpro, and upper
    // and lower case differ.
    void candidate_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("found"); // the record's name; empty: none
        const QStringList editor{"com.example.editor"};
        QTest::newRow("same") << editor << "com.example.editor"
                              << "com.example.editor";
        QTest::newRow("helper") << editor << "com.example.editor.agent"
                                << "com.example.editor";
        QTest::newRow("longer name") << editor << "com.example.editorpro" << QString();
        QTest::newRow("other case") << editor << "com.example.Editor" << QString();
        QTest::newRow("empty map") << QStringList() << "com.example.editor" << QString();
    }

    void candidate()
    {
        QFETCH(QStringList, keys);
        QFETCH(QString, identifier);
        QFETCH(QString, found);
        AppSweepCandidateMap candidates;
        // Each record is named after its key, so the name of the result tells which key was
        // matched.
        for (const QString &key : keys)
            candidates.insert(key, record(key));
        const std::optional<TrashRecord> result = AppSweepMatcher::candidate(identifier, candidates);
        QCOMPARE(result ? result->name : QString(), found);
    }

    // The identifier depends on where the item came from, so rows vary the original path as well
    // as the contents.
    void readings_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("original");   // relative to the applications folder when it starts with "@"
        QTest::addColumn<QString>("identifier"); // empty: none
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("executable"); // empty: none
        QTest::addColumn<QString>("icon");

        // The path below the applications folder makes the identifier, with the slash turned into
        // a dash: kde/editor.desktop becomes kde-editor.
        QTest::newRow("installed in a subfolder") << "editor.desktop" << launcher << "@kde/editor.desktop"
                                                  << "kde-editor"
                                                  << "Bearbeiter"
                                                  << "editor"
                                                  << "org.example.Editor";
        // This origin is outside the applications folder, so only the file name counts and the
        // folder adds no prefix.
        QTest::newRow("from the desktop") << "editor.desktop" << launcher << "/home/u/Desktop/editor.desktop"
                                          << "editor"
                                          << "Bearbeiter"
                                          << "editor"
                                          << "org.example.Editor";
        QTest::newRow("no trash info") << "org.example.Tool.desktop" << launcher << QString() << "org.example.Tool"
                                       << "Bearbeiter"
                                       << "editor"
                                       << "org.example.Editor";
        // Nothing can be read here, so the file name has to serve. The identifier keeps the stamp,
        // while the name shown drops it: "Editor 10.12.33" becomes "Editor".
        QTest::newRow("unreadable, stamped")
            << "Editor 10.12.33.desktop" << QByteArray("not an entry") << QString() << "Editor 10.12.33"
            << "Editor" << QString() << QString();
        // Only icon names are passed on; a path in the Icon key gives no icon at all.
        QTest::newRow("icon given as a path")
            << "a.desktop" << QByteArray("[Desktop Entry]\nName=A\nIcon=/etc/passwd\n") << QString() << "a"
            << "A" << QString() << QString();
        // The AppImage's details come from the installed launcher whose Exec names its original
        // path. The literal is split because \x7f followed directly by E would be read as one
        // longer hex escape.
        QTest::newRow("AppImage with its launcher") << "Tool-1.2.AppImage"
                                                    << QByteArray("\x7f"
                                                                  "ELF")
                                                    << "/home/u/Apps/Tool-1.2.AppImage"
                                                    << "appimagekit-tool"
                                                    << "Tool"
                                                    << "Tool-1.2.AppImage"
                                                    << "tool";
        // No launcher runs this path, so there is no identifier, and just the file name without
        // its extension is left to show.
        QTest::newRow("AppImage without a launcher")
            << "Other.AppImage"
            << QByteArray("\x7f"
                          "ELF")
            << "/home/u/Apps/Other.AppImage" << QString() << "Other" << QString() << QString();
        // The matching launcher is installed, but with no original path there is nothing to
        // compare its Exec with.
        QTest::newRow("AppImage without trash info") << "Tool-1.2.AppImage"
                                                     << QByteArray("\x7f"
                                                                   "ELF")
                                                     << QString() << QString() << "Tool-1.2" << QString() << QString();
    }

    void readings()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, contents);
        QFETCH(QString, original);
        QFETCH(QString, identifier);
        QFETCH(QString, displayName);
        QFETCH(QString, executable);
        QFETCH(QString, icon);

        TrashFixture t;
        // The launcher for the "Tool" rows. Its Exec carries an argument, so a match has to
        // compare the program alone and not the whole line.
        support::writeFile(t.applications + QStringLiteral("/appimagekit-tool.desktop"),
                           "[Desktop Entry]\nName=Tool\nExec=/home/u/Apps/Tool-1.2.AppImage --no-sandbox\nIcon=tool\n");
        // A second launcher for another program; picking it by mistake would show up as
        // "Bearbeiter".
        support::writeFile(t.applications + QStringLiteral("/unrelated.desktop"), launcher);
        // The temporary folder is not known when the rows are built, so "@" is replaced here:
        // "@kde/editor.desktop" becomes kde/editor.desktop below this run's applications folder.
        if (original.startsWith(u'@')) original = t.applications + u'/' + original.sliced(1);
        const QString path = t.trashed(name, contents, original);

        const TrashedApplication read = AppSweepMatcher::readTrashedApplication(path, t.surroundings);
        QCOMPARE(read.identifier.value_or(QString()), identifier);
        QCOMPARE(read.executableName.value_or(QString()), executable);
        QCOMPARE(read.iconName, icon);
        // The map key is deliberately unlike any identifier in the rows. The target must carry the
        // key, while its name and executable come from the file behind the record's URL.
        AppSweepCandidateMap candidates{{QStringLiteral("key"), TrashRecord{QUrl::fromLocalFile(path), name}}};
        const QList<AppResidualScanTarget> targets = AppSweepMatcher::scanTargets(candidates, t.surroundings);
        // QCOMPARE leaves the test on a mismatch, so the accesses to targets[0] below are not
        // reached with an empty list.
        QCOMPARE(targets.size(), 1);
        QCOMPARE(targets[0].bundleIdentifier, QStringLiteral("key"));
        QCOMPARE(targets[0].displayName, displayName);
        QCOMPARE(targets[0].executableName.value_or(QString()), executable);
    }

    // A name in the Trash is no invitation to follow it or to wait on it.
    void specialFilesAreNotRead_data()
    {
        QTest::addColumn<bool>("pipe");
        QTest::newRow("link to a launcher") << false;
        QTest::newRow("named pipe") << true;
    }

    void specialFilesAreNotRead()
    {
        QFETCH(bool, pipe);
        TrashFixture t;
        // The path is put together by hand because `trashed` would create a regular file there.
        const QString path = t.trash + QStringLiteral("/files/editor.desktop");
        support::makeFolder(t.trash + QStringLiteral("/files"));
        if (pipe) {
            // Nothing ever opens this pipe for writing, so a reader that opened it the usual
            // blocking way would hang the test instead of failing it.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else {
            support::writeFile(t.root.filePath(QStringLiteral("real.desktop")), launcher);
            support::makeLink(t.root.filePath(QStringLiteral("real.desktop")), path);
        }
        const TrashedApplication read = AppSweepMatcher::readTrashedApplication(path, t.surroundings);
        // A followed link would have given "Bearbeiter" here. The identifier is still expected,
        // since the file name alone yields it.
        QCOMPARE(read.name, std::nullopt);
        QCOMPARE(read.identifier, std::optional<QString>(QStringLiteral("editor")));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(AppSweepMatcherTest)
#include "tst_app_sweep_matcher.moc"
