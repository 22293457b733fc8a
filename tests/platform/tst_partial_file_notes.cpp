#include "platform/partial_file_notes.h"
#include "support_tree.h"

#include <QTemporaryDir>
#include <QTest>

using namespace zavik;
using support::listing;
using support::writeFile;

// What the crash left at the noted name before the next start.
enum class Left { partialFile, partialFolder, nothing };
// How the noted folder stands at the next start.
enum class Folder { asNoted, replaced, throughLink, gone };

Q_DECLARE_METATYPE(Left)
Q_DECLARE_METATYPE(Folder)

class TestPartialFileNotes : public QObject {
    Q_OBJECT

private:
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    QStringList notes() const { return QDir(path("data/TransfersUnderWay")).entryList(QDir::Files | QDir::Hidden); }
    // Everything but the notes.
    QStringList files() const
    {
        QStringList items = listing(m_dir->path());
        items.removeIf([](const QString &item) { return item.startsWith(QStringLiteral("data")); });
        return items;
    }

    std::optional<QTemporaryDir> m_dir;

private Q_SLOTS:
    void init()
    {
        m_dir.emplace();
        QVERIFY(m_dir->isValid());
    }

    // A transfer noted its partial file and the process died: the next start removes that file, and only
    // that. Another partial file nobody noted, and a user's file of a like name, stay; so does the file when
    // its folder is no longer the one noted, whose note waits for a later start.
    void leftoversAfterACrash_data()
    {
        QTest::addColumn<Left>("left");
        QTest::addColumn<Folder>("folder");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("noteKept");
        QTest::newRow("a partial file") << Left::partialFile << Folder::asNoted << true << false;
        QTest::newRow("a partial folder") << Left::partialFolder << Folder::asNoted << true << false;
        QTest::newRow("nothing: the transfer had ended") << Left::nothing << Folder::asNoted << false << false;
        QTest::newRow("the folder reached through a link") << Left::partialFile << Folder::throughLink << true << false;
        QTest::newRow("another folder in its place") << Left::partialFile << Folder::replaced << false << true;
        QTest::newRow("the folder out of reach") << Left::partialFile << Folder::gone << false << true;
    }

    void leftoversAfterACrash()
    {
        QFETCH(Left, left);
        QFETCH(Folder, folder);
        QFETCH(bool, removed);
        QFETCH(bool, noteKept);
        QVERIFY(QDir().mkpath(path("volume/Backup")));
        if (folder == Folder::throughLink) QVERIFY(QFile::link(path("volume/Backup"), path("Backup")));
        const QString destination = folder == Folder::throughLink ? path("Backup") : path("volume/Backup");
        const QString name = QStringLiteral(".zavik-partial-0b7f9a5e-54b1-4c1e-9d0e-6a4c2f0e8d11");
        // Bystanders in the same folder: a partial file no note names, and the user's own.
        writeFile(path("volume/Backup/.zavik-partial-3f1d2c4b-0000-4000-8000-000000000000"), "not noted");
        writeFile(path("volume/Backup/.zavik-partial-mine.txt"), "the user's");
        writeFile(path("volume/Backup/photo.jpg"), "done");

        const PartialFileNotes running(path("data/TransfersUnderWay"));
        std::optional<PartialFileNotes::Note> note = running.note(QFile::encodeName(destination + '/' + name));
        QVERIFY(note->isWritten());
        QCOMPARE(notes().size(), 1);
        if (left == Left::partialFile) writeFile(path("volume/Backup/") + name, "half a fi");
        if (left == Left::partialFolder) writeFile(path("volume/Backup/") + name + "/inner/a.jpg", "half");
        // The process dies here: the note stays on disk.
        const QStringList bystanders{"volume/Backup/.zavik-partial-3f1d2c4b-0000-4000-8000-000000000000=not noted",
                                     "volume/Backup/.zavik-partial-mine.txt=the user's",
                                     "volume/Backup/photo.jpg=done"};
        if (folder == Folder::replaced) {
            QVERIFY(QDir().rename(path("volume/Backup"), path("volume/Old Backup")));
            QVERIFY(QDir().mkpath(path("volume/Backup")));
            writeFile(path("volume/Backup/") + name, "same name, another folder");
        }
        if (folder == Folder::gone) QVERIFY(QDir().rename(path("volume"), path("unmounted")));
        const QStringList before = files();

        QCOMPARE(PartialFileNotes(path("data/TransfersUnderWay")).removeLeftovers(), removed ? 1 : 0);
        const QStringList after = files();
        QCOMPARE(notes().size(), noteKept ? 1 : 0);
        if (removed) {
            for (const QString &item : std::as_const(after))
                QVERIFY2(!item.contains(name), qPrintable(item));
            for (const QString &item : bystanders)
                QVERIFY2(after.contains(item), qPrintable(item));
        } else {
            QCOMPARE(after, before);
        }
        note.reset(); // a note gone already is no failure
    }

    // Only a name the program gives its partial files is ever noted.
    void onlyPartialNamesAreNoted()
    {
        QVERIFY(QDir().mkpath(path("Backup")));
        const PartialFileNotes noting(path("data/TransfersUnderWay"));
        QVERIFY(!noting.note(QFile::encodeName(path("Backup/report.pdf"))).isWritten());
        QVERIFY(!noting.note(QFile::encodeName(path("Missing/.zavik-partial-x"))).isWritten());
        QCOMPARE(notes(), QStringList());
        writeFile(path("Backup/report.pdf"), "the user's");
        QCOMPARE(noting.removeLeftovers(), 0);
        QVERIFY(QFile::exists(path("Backup/report.pdf")));
    }
};

QTEST_GUILESS_MAIN(TestPartialFileNotes)
#include "tst_partial_file_notes.moc"
