/*
 * Runs the Trash code against real folders: a temporary tree stands in for the user's data folder
 * and for a mounted volume. Before every test, XDG_DATA_HOME is pointed into that tree, so a
 * FreedesktopTrash built on m_homeTrash and a FileManager that looks the Trash up itself work on
 * the same place. The checks go down to the bytes of the info files, the names chosen on a
 * collision and the mode of created folders. Parsing and encoding of info files are tested on
 * plain text, with no folders behind the paths.
 */
#include "platform/file_manager.h"
#include "platform/freedesktop_trash.h"
#include "support_tree.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace zavik;
using support::listing;
using support::readFile;
using support::writeFile;

namespace {

// Handed to the Trash in place of the current time, so that info files can be compared byte for
// byte; it is written as 2026-03-04T05:06:07.
const QDateTime deletionTime(QDate(2026, 3, 4), QTime(5, 6, 7));

// What already stands in a volume's top folder when its Trash is asked for; the switch in
// volumeTrash() builds each case. In ownLinkInShared the link is .Trash/<uid>, in ownIsLink it is
// .Trash-<uid>.
enum class TopLayout { nothing, stickyShared, sharedWithoutSticky, sharedIsLink, ownLinkInShared, ownIsLink };

} // namespace

class TestFreedesktopTrash : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // files left by another. Setting the variable every time also undoes the relative value that
    // defaultTrashFollowsXdgDataHome() leaves behind.
    void init()
    {
        // Replacing the held value destroys the previous QTemporaryDir, which deletes its tree.
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
        m_homeTrash = m_dir->filePath(QStringLiteral("data/Trash"));
        // The file manager finds the home Trash (and so the info files of restored items) through this.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("data"))));
    }

    void trashAndRestoreRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << QStringLiteral("report.pdf") << false;
        // The percent sign has to be escaped itself, or reading the path back would take it for
        // the start of an escape. With UTF-8 file names this one is stored as
        // a%20b%25%23%C3%BC.txt.
        QTest::newRow("name needing escapes") << QStringLiteral("a b%#ü.txt") << false;
        QTest::newRow("folder") << QStringLiteral("Project") << true;
    }

    void trashAndRestoreRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        const QString original = m_dir->filePath(QStringLiteral("docs/") + name);
        if (folder)
            writeFile(original + QStringLiteral("/inner.txt"), "inner");
        else
            writeFile(original, "content");
        // Taken before trashing, to be compared with the state after the restore.
        const QStringList before = listing(m_dir->filePath(QStringLiteral("docs")));

        const FreedesktopTrash trash(m_homeTrash, [] { return deletionTime; });
        const auto trashed = trash.trashItem(original);
        QVERIFY(trashed.has_value());
        QCOMPARE(*trashed, m_homeTrash + QStringLiteral("/files/") + name);
        QVERIFY(!QFileInfo::exists(original));

        const QString info = m_homeTrash + QStringLiteral("/info/") + name + QStringLiteral(".trashinfo");
        // The slash is exempt from escaping so that the path keeps its separators. The whole file
        // is compared, so key order and the final newline count too.
        QCOMPARE(readFile(info), "[Trash Info]\nPath=" + QFile::encodeName(original).toPercentEncoding("/") +
                                     "\nDeletionDate=2026-03-04T05:06:07\n");
        QCOMPARE(trash.infoFileFor(*trashed), info);
        QCOMPARE(trash.originalPathOf(*trashed), std::optional(QDir::cleanPath(original)));

        // Restoring is a plain move out of the Trash; the info file goes with the item.
        const FileManager files;
        QVERIFY(files.moveItem(*trashed, original).has_value());
        QCOMPARE(listing(m_dir->filePath(QStringLiteral("docs"))), before);
        QVERIFY(!QFileInfo::exists(info));
        QCOMPARE(listing(m_homeTrash), (QStringList{QStringLiteral("files"), QStringLiteral("info")}));
    }

    void defaultTrashFollowsXdgDataHome()
    {
        QCOMPARE(FreedesktopTrash::defaultHomeTrash(), m_homeTrash);
        const QString file = m_dir->filePath(QStringLiteral("old.log"));
        writeFile(file, "x");
        const auto trashed = FileManager().trashItem(file);
        // With value_or a failed call shows up as an empty path in the comparison. A failing
        // QCOMPARE leaves the function, so the dereference below is reached only with a value.
        QCOMPARE(trashed.value_or(QString()), m_homeTrash + QStringLiteral("/files/old.log"));

        // Permanent removal from the Trash also drops the info file.
        QVERIFY(FileManager().removeItem(*trashed).has_value());
        QCOMPARE(listing(m_homeTrash), (QStringList{QStringLiteral("files"), QStringLiteral("info")}));

        // A relative value is ignored in favour of the folder under the home directory. Only the
        // path is computed here; nothing is trashed there.
        qputenv("XDG_DATA_HOME", "relative/ignored");
        QCOMPARE(FreedesktopTrash::defaultHomeTrash(), QDir::homePath() + QStringLiteral("/.local/share/Trash"));
    }

    void collidingNamesAreNumbered()
    {
        const FreedesktopTrash trash(m_homeTrash, [] { return deletionTime; });
        // A leftover item without an info file holds a name too.
        writeFile(m_homeTrash + QStringLiteral("/files/orphan.txt"), "left over");
        // With both folders present, the absent orphan.txt.trashinfo is all that sets the leftover
        // apart from a complete item.
        QDir().mkpath(m_homeTrash + QStringLiteral("/info"));

        QStringList trashedNames;
        // Each file contains its own relative path, which shows that the right item landed under
        // each name: same-1.txt must hold "b/same.txt".
        for (const QString &relative : {QStringLiteral("a/same.txt"), QStringLiteral("b/same.txt"),
                                        QStringLiteral("c/same.txt"), QStringLiteral("d/orphan.txt")}) {
            const QString path = m_dir->filePath(relative);
            writeFile(path, relative.toUtf8());
            const auto trashed = trash.trashItem(path);
            QVERIFY(trashed.has_value());
            trashedNames.append(QFileInfo(*trashed).fileName());
            QCOMPARE(readFile(*trashed), relative.toUtf8());
            // The path is searched for unescaped, which relies on the temporary folder's path
            // having no characters that need escaping.
            QVERIFY(readFile(*trash.infoFileFor(*trashed)).contains(QFile::encodeName(path)));
        }
        // The number goes before the extension and is counted per name: orphan.txt gets -1
        // although same-2.txt was handed out just before.
        QCOMPARE(trashedNames, (QStringList{QStringLiteral("same.txt"), QStringLiteral("same-1.txt"),
                                            QStringLiteral("same-2.txt"), QStringLiteral("orphan-1.txt")}));
        QCOMPARE(readFile(m_homeTrash + QStringLiteral("/files/orphan.txt")), "left over");
        // Moving on to orphan-1.txt must not leave an info file behind for the name that was
        // taken.
        QVERIFY(!QFileInfo::exists(m_homeTrash + QStringLiteral("/info/orphan.txt.trashinfo")));
    }

    void missingItemIsAnError()
    {
        const auto trashed = FreedesktopTrash(m_homeTrash).trashItem(m_dir->filePath(QStringLiteral("ghost.txt")));
        QVERIFY(!trashed.has_value());
        QVERIFY(trashed.error().isNoSuchFile());
        // The error carries the bare file name, not the full path that was passed in.
        QCOMPARE(trashed.error().subject, QStringLiteral("ghost.txt"));
    }

    void volumeTrash_data()
    {
        QTest::addColumn<TopLayout>("layout");
        QTest::addColumn<QString>("expected"); // relative to the top folder; empty: refused

        const QString uid = QString::number(getuid());
        QTest::newRow("nothing yet") << TopLayout::nothing << QStringLiteral(".Trash-") + uid;
        QTest::newRow("shared sticky .Trash") << TopLayout::stickyShared << QStringLiteral(".Trash/") + uid;
        QTest::newRow(".Trash without sticky bit") << TopLayout::sharedWithoutSticky << QStringLiteral(".Trash-") + uid;
        QTest::newRow(".Trash is a link") << TopLayout::sharedIsLink << QStringLiteral(".Trash-") + uid;
        QTest::newRow(".Trash/uid is a link") << TopLayout::ownLinkInShared << QStringLiteral(".Trash-") + uid;
        // The per-user folder is the last choice, so a link in its place leaves nothing to fall
        // back on, unlike the rows above.
        QTest::newRow(".Trash-uid is a link") << TopLayout::ownIsLink << QString();
    }

    void volumeTrash()
    {
        QFETCH(TopLayout, layout);
        QFETCH(QString, expected);
        const QString top = m_dir->filePath(QStringLiteral("volume"));
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
        QDir().mkpath(top);
        // The target of every link below; it starts empty, so anything found in it later was
        // written through a link.
        QDir().mkpath(elsewhere);
        const QString uid = QString::number(getuid());
        const QString shared = top + QStringLiteral("/.Trash");
        switch (layout) {
        case TopLayout::nothing:
            break;
        case TopLayout::stickyShared:
        case TopLayout::ownLinkInShared:
            QDir().mkpath(shared);
            // Set explicitly because mkpath() gives no sticky bit and its permissions depend on
            // the umask.
            QVERIFY(chmod(QFile::encodeName(shared).constData(), 01777) == 0);
            if (layout == TopLayout::ownLinkInShared) QVERIFY(QFile::link(elsewhere, shared + QLatin1Char('/') + uid));
            break;
        case TopLayout::sharedWithoutSticky:
            QDir().mkpath(shared);
            break;
        case TopLayout::sharedIsLink:
            // The link's target gets the very mode a shared Trash needs, so being a link is the
            // only reason left to pass it over.
            QVERIFY(chmod(QFile::encodeName(elsewhere).constData(), 01777) == 0);
            QVERIFY(QFile::link(elsewhere, shared));
            break;
        case TopLayout::ownIsLink:
            QVERIFY(QFile::link(elsewhere, top + QStringLiteral("/.Trash-") + uid));
            break;
        }

        const auto trash = FreedesktopTrash::volumeTrash(top, getuid());
        // Checked before the early return, so that the refused layout is covered as well.
        QVERIFY(listing(elsewhere).isEmpty()); // nothing ever created through a link
        if (expected.isEmpty()) {
            QVERIFY(!trash.has_value());
            return;
        }
        QCOMPARE(trash.value_or(QString()), top + QLatin1Char('/') + expected);
        for (const QString &sub : {QStringLiteral("/files"), QStringLiteral("/info")}) {
            const QFileInfo folder(*trash + sub);
            // isDir() follows links and would accept a link to a folder, hence the second
            // condition.
            QVERIFY(folder.isDir() && !folder.isSymLink());
        }
        struct stat info {};
        QVERIFY(stat(QFile::encodeName(*trash).constData(), &info) == 0);
        // The mask drops the file type and the sticky bit. Only the owner may have access; a
        // folder made with default permissions under umask 022 would show 0755 here.
        QCOMPARE(int(info.st_mode & 0777), 0700);
    }

    // Where an item came from and when it was trashed; a relative path counts from the folder the Trash
    // lies in, for $topdir/.Trash/$uid from $topdir.
    void trashInfo_data()
    {
        QTest::addColumn<QString>("trash");
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("originalPath"); // empty: none
        QTest::addColumn<QDateTime>("deletionDate");
        const QByteArray dated = "\nDeletionDate=2026-03-04T05:06:07\n";
        const QString home = QStringLiteral("/home/u/.local/share/Trash");
        // A plus sign stands for itself and is not read as a space; %C3%BC are the two UTF-8 bytes
        // of one letter.
        QTest::newRow("absolute, escaped") << home << "[Trash Info]\nPath=/home/u/a%20b%25/%C3%BC+x.txt" + dated
                                           << QStringLiteral("/home/u/a b%/ü+x.txt") << deletionTime;
        QTest::newRow("relative in the home Trash") << home << "[Trash Info]\nPath=notes/todo.txt" + dated
                                                    << QStringLiteral("/home/u/.local/share/notes/todo.txt")
                                                    << deletionTime;
        QTest::newRow("relative in a volume's own Trash")
            << QStringLiteral("/media/stick/.Trash-1000") << "[Trash Info]\nPath=photos/a.jpg" + dated
            << QStringLiteral("/media/stick/photos/a.jpg") << deletionTime;
        // Here the Trash lies two levels below the top folder, so its direct parent,
        // /media/stick/.Trash, would be the wrong base.
        QTest::newRow("relative in a volume's shared Trash")
            << QStringLiteral("/media/stick/.Trash/1000") << "[Trash Info]\nPath=photos/a.jpg" + dated
            << QStringLiteral("/media/stick/photos/a.jpg") << deletionTime;
        // The foreign group comes first, so a parser that took the first Path it met would return
        // /elsewhere.
        QTest::newRow("another group's keys are not the item's")
            << home << "[Other]\nPath=/elsewhere\nDeletionDate=2020-01-01T00:00:00\n[Trash Info]\nPath=/home/u/a" + dated
            << QStringLiteral("/home/u/a") << deletionTime;
        QTest::newRow("nothing usable") << home << QByteArray("[Trash Info]\nPath=\nDeletionDate=yesterday\n")
                                        << QString() << QDateTime();
    }
    void trashInfo()
    {
        QFETCH(QString, trash);
        QFETCH(QByteArray, contents);
        QFETCH(QString, originalPath);
        QFETCH(QDateTime, deletionDate);
        const TrashInfo info = FreedesktopTrash::parseTrashInfo(contents, trash);
        // A missing value becomes a null one, which is how the rows write "none".
        QCOMPARE(info.originalPath.value_or(QString()), originalPath);
        QCOMPARE(info.deletionDate.value_or(QDateTime()), deletionDate);
    }

    void encodedInfoPath()
    {
        // On writing, the plus sign is escaped as %2B, while trashInfo() shows that a bare one is
        // accepted on reading.
        QCOMPARE(FreedesktopTrash::encodedInfoPath("/home/u/a b%/\xC3\xBC+x.txt"),
                 QByteArray("/home/u/a%20b%25/%C3%BC%2Bx.txt"));
    }

private:
    // Optional so that init() can swap in a new folder for each test.
    std::optional<QTemporaryDir> m_dir;
    QString m_homeTrash;
};

QTEST_GUILESS_MAIN(TestFreedesktopTrash)
#include "tst_freedesktop_trash.moc"
