/*
 * Checks how a path is split, as text, into its last component, parent, displayed name, base and
 * extension. One table lists paths with the five results expected of them, and the test sends each
 * row's path through the text functions, then sends its UTF-8 bytes through two of them. A second
 * test applies parentPath to its own result until it stops changing. The paths are plain strings:
 * no row needs a file on disk, and spellings such as ".." or "//" are expected to be split, not
 * resolved.
 */
#include "model/path_components.h"

#include <QTest>

using namespace zavik;

class TestPathComponents : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot before splitsPaths and then calls that test once per row. The columns
    // are fetched there by name, so a renamed column must be changed in both places.
    void splitsPaths_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parent");
        QTest::addColumn<QString>("displayed");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("extension");

        QTest::newRow("file") << "/w/notes.txt"
                              << "notes.txt"
                              << "/w"
                              << "notes.txt"
                              << "notes"
                              << "txt";
        // The split is at the last dot: "archive.tar.gz" gives "archive.tar" and "gz", so base,
        // dot and extension joined again make the name.
        QTest::newRow("last extension only") << "/w/archive.tar.gz"
                                             << "archive.tar.gz"
                                             << "/w"
                                             << "archive.tar.gz"
                                             << "archive.tar"
                                             << "gz";
        // A dot at the start of a name does not begin an extension. Otherwise ".bashrc" would have
        // an empty base and the extension "bashrc".
        QTest::newRow("hidden name") << "/home/u/.bashrc"
                                     << ".bashrc"
                                     << "/home/u"
                                     << ".bashrc"
                                     << ".bashrc"
                                     << "";
        // Only the leading dot is exempt; the second dot of ".config.json" still splits off
        // "json".
        QTest::newRow("hidden name with extension") << "/w/.config.json"
                                                    << ".config.json"
                                                    << "/w"
                                                    << ".config.json"
                                                    << ".config"
                                                    << "json";
        // With nothing after the last dot there is no extension, and the dot stays in the base. An
        // empty extension therefore goes with a base equal to the whole name.
        QTest::newRow("trailing dot") << "/w/notes."
                                      << "notes."
                                      << "/w"
                                      << "notes."
                                      << "notes."
                                      << "";
        // ".." is an ordinary last component here: the parent is "/w", not the folder above it,
        // and neither dot starts an extension.
        QTest::newRow("dot dot") << "/w/.."
                                 << ".."
                                 << "/w"
                                 << ".."
                                 << ".."
                                 << "";
        // The dot search must stay within the last component, or "v1.2/README" would give the
        // extension "2/README".
        QTest::newRow("dot in a folder only") << "/w/v1.2/README"
                                              << "README"
                                              << "/w/v1.2"
                                              << "README"
                                              << "README"
                                              << "";
        // Trailing slashes are dropped before the split, so "/w/Docs.d//" has the name "Docs.d"
        // and not an empty one. A folder's name is divided at its dot just as a file's is.
        QTest::newRow("trailing slashes") << "/w/Docs.d//"
                                          << "Docs.d"
                                          << "/w"
                                          << "Docs.d"
                                          << "Docs"
                                          << "d";
        // Both slashes at the cut go, but those further up stay: the parent is "/w//a", neither
        // "/w//a/" nor "/w/a".
        QTest::newRow("repeated separators") << "/w//a//b.txt"
                                             << "b.txt"
                                             << "/w//a"
                                             << "b.txt"
                                             << "b"
                                             << "txt";
        // Removing the slash at the cut must not leave an empty parent here; the root keeps its
        // only slash.
        QTest::newRow("top level") << "/a.pdf"
                                   << "a.pdf"
                                   << "/"
                                   << "a.pdf"
                                   << "a"
                                   << "pdf";
        // The root has no last component, so its name is empty and it is its own parent. The
        // displayed name falls back to the path, so that a message still has something to show.
        QTest::newRow("root") << "/"
                              << ""
                              << "/"
                              << "/"
                              << ""
                              << "";
        // The fallback shows the path as spelt, "//", while the parent is reduced to a single "/".
        QTest::newRow("root spelt twice") << "//"
                                          << ""
                                          << "/"
                                          << "//"
                                          << ""
                                          << "";
        // A path without a slash has "." as its parent, so the result can still be used as a
        // folder path.
        QTest::newRow("relative name") << "b.txt"
                                       << "b.txt"
                                       << "."
                                       << "b.txt"
                                       << "b"
                                       << "txt";
        QTest::newRow("relative path") << "a/b"
                                       << "b"
                                       << "a"
                                       << "b"
                                       << "b"
                                       << "";
        // An empty path is treated like a relative name for its parent, yet there is nothing to
        // display: the fallback to the path is empty too.
        QTest::newRow("empty") << ""
                               << ""
                               << "."
                               << ""
                               << ""
                               << "";
        // A message names the file on one line, its break made visible; the name itself keeps it.
        QTest::newRow("line break") << QStringLiteral("/w/line\nbreak.txt") << QStringLiteral("line\nbreak.txt")
                                    << "/w" << QStringLiteral("line\u21B5break.txt") << QStringLiteral("line\nbreak")
                                    << "txt";
        QTest::newRow("not ASCII") << "/w/报告.终稿.PDF"
                                   << "报告.终稿.PDF"
                                   << "/w"
                                   << "报告.终稿.PDF"
                                   << "报告.终稿"
                                   << "PDF";
    }

    // Text columns carry the expected values, and the byte forms are derived from them, so a new
    // row covers both without further data.
    void splitsPaths()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, parent);
        QFETCH(QString, displayed);
        QFETCH(QString, base);
        QFETCH(QString, extension);
        QCOMPARE(lastPathComponent(path), name);
        QCOMPARE(parentPath(path), parent);
        QCOMPARE(displayedName(path), displayed);
        const FileNameParts parts = splitFileName(path);
        QCOMPARE(parts.base, base);
        QCOMPARE(parts.extension, extension);
        // pathExtension has to agree with splitFileName on every row; checking both against one
        // column keeps the two from drifting apart.
        QCOMPARE(pathExtension(path), extension);
        // The bytes of a path split the same way as its text.
        QCOMPARE(lastPathComponent(path.toUtf8()), name.toUtf8());
        // In UTF-8 the byte of "/" never occurs inside a multi-byte character, so cutting at that
        // byte is right for names like "报告.终稿.PDF" as well.
        QCOMPARE(parentPath(path.toUtf8()), parent.toUtf8());
    }

    // Walking up by parents ends at the root or at ".", never in a loop of other paths.
    void parentsEndAtAFixedPoint_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("ancestors");
        // The trailing slash does not count as a level: the first parent of "/a/b/c/" is "/a/b",
        // not "/a/b/c".
        QTest::newRow("absolute") << "/a/b/c/" << QStringList{"/a/b", "/a", "/"};
        QTest::newRow("relative") << "a/b" << QStringList{"a", "."};
    }

    void parentsEndAtAFixedPoint()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, ancestors);
        QStringList walked;
        // The limit of ten steps ends the walk if no fixed point is reached. The comparison below
        // then fails on the overlong list instead of the test hanging.
        for (QString current = parentPath(path); walked.size() < 10; current = parentPath(current)) {
            walked.append(current);
            // The fixed point is appended before this check, so it appears once at the end: "a/b"
            // gives "a", then ".", whose parent is "." again.
            if (parentPath(current) == current) break;
        }
        QCOMPARE(walked, ancestors);
    }
};

// Supplies a main function with a QCoreApplication and no GUI. The moc include after it is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestPathComponents)
#include "tst_path_components.moc"
