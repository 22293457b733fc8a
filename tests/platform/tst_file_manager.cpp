#include "platform/file_manager.h"
#include "platform/file_metadata.h"
#include "support_tree.h"

#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace zavik;
using support::listing;
using support::writeFile;

namespace {

enum class Item { file, folder };
enum class Operation { remove, moveFrom, moveTo, copyFrom, createFolder, trash };
enum class Target { free, file, folder };

// A file, or a folder holding a.txt, sub/b.txt, an empty folder and a relative link.
void makeItem(const QString &path, Item item)
{
    if (item == Item::file) {
        writeFile(path, "source");
        return;
    }
    writeFile(path + QStringLiteral("/a.txt"), "a");
    writeFile(path + QStringLiteral("/sub/b.txt"), "b");
    QDir().mkpath(path + QStringLiteral("/empty"));
    QFile::link(QStringLiteral("a.txt"), path + QStringLiteral("/link"));
}

void makeTarget(const QString &path, Target target)
{
    if (target == Target::file)
        writeFile(path, "occupant");
    else if (target == Target::folder)
        QDir().mkpath(path);
}

// The fault hook used by the tables: EXDEV on every rename when asked, EIO when copying one item.
FileManager::FaultHook faults(bool crossDevice, const QString &failCopyOf)
{
    return [=](FileManager::Step step, const QString &path) {
        if (step == FileManager::Step::rename && crossDevice) return EXDEV;
        if (step == FileManager::Step::copyItem && !failCopyOf.isEmpty() && path.endsWith(failCopyOf)) return EIO;
        return 0;
    };
}

template <typename T> QByteArray failure(const std::expected<T, PlatformError> &result)
{
    return result ? QByteArray() : result.error().localizedDescription(ZavikLanguage::system).toUtf8();
}

QStringList partialLeftovers(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral(".zavik-partial-*")}, QDir::AllEntries | QDir::Hidden);
}

} // namespace

class TestFileManager : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { QVERIFY(m_dir.isValid()); }
    void cleanup() { QDir(m_dir.path()).removeRecursively(), QDir().mkpath(m_dir.path()); }

    void transfer_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<Item>("item");
        QTest::addColumn<Target>("target");
        QTest::addColumn<bool>("crossDevice");
        QTest::addColumn<QString>("failCopyOf");
        QTest::addColumn<int>("expectedError");

        for (const bool copy : {false, true}) {
            const QByteArray verb = copy ? "copy " : "move ";
            QTest::newRow(verb + "file to a free name")
                << copy << Item::file << Target::free << false << QString() << 0;
            QTest::newRow(verb + "folder to a free name")
                << copy << Item::folder << Target::free << false << QString() << 0;
            QTest::newRow(verb + "file onto a file")
                << copy << Item::file << Target::file << false << QString() << EEXIST;
            QTest::newRow(verb + "folder onto an empty folder")
                << copy << Item::folder << Target::folder << false << QString() << EEXIST;
            if (copy) // a move on one device is a single rename
                QTest::newRow(verb + "folder, failing half-way")
                    << copy << Item::folder << Target::free << false << QStringLiteral("sub/b.txt") << EIO;
        }
        QTest::newRow("move file across devices") << false << Item::file << Target::free << true << QString() << 0;
        QTest::newRow("move folder across devices") << false << Item::folder << Target::free << true << QString() << 0;
        QTest::newRow("move across devices onto a file")
            << false << Item::file << Target::file << true << QString() << EEXIST;
        QTest::newRow("move across devices onto a folder")
            << false << Item::folder << Target::folder << true << QString() << EEXIST;
        QTest::newRow("move across devices, failing half-way")
            << false << Item::folder << Target::free << true << QStringLiteral("sub/b.txt") << EIO;
    }

    void transfer()
    {
        QFETCH(bool, copy);
        QFETCH(Item, item);
        QFETCH(Target, target);
        QFETCH(bool, crossDevice);
        QFETCH(QString, failCopyOf);
        QFETCH(int, expectedError);

        const QString source = m_dir.filePath(QStringLiteral("from/item"));
        const QString destinationFolder = m_dir.filePath(QStringLiteral("to"));
        const QString destination = destinationFolder + QStringLiteral("/item");
        makeItem(source, item);
        QDir().mkpath(destinationFolder);
        makeTarget(destination, target);
        const QStringList sourceBefore = listing(m_dir.filePath(QStringLiteral("from")));
        const QStringList destinationBefore = listing(destinationFolder);

        const FileManager files(faults(crossDevice, failCopyOf));
        const auto done = copy ? files.copyItem(source, destination) : files.moveItem(source, destination);

        if (expectedError == 0) {
            QVERIFY2(done.has_value(), failure(done).constData());
            QCOMPARE(listing(destinationFolder), sourceBefore);
            QCOMPARE(files.fileExists(source), copy);
        } else {
            QVERIFY(!done.has_value());
            QCOMPARE(done.error().code, expectedError);
            QCOMPARE(done.error().subject, QStringLiteral("item"));
            QCOMPARE(listing(destinationFolder), destinationBefore); // nothing replaced, no partial copy
        }
        QCOMPARE(partialLeftovers(destinationFolder), QStringList());
        if (copy || expectedError != 0) QCOMPARE(listing(m_dir.filePath(QStringLiteral("from"))), sourceBefore);
    }

    // A copy told to stop (the program quits while it runs) stops before its next item or piece of bytes:
    // what it wrote is removed, the source is as it was, and the copy or move fails with ECANCELED.
    void abandonedCopiesLeaveNothing_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<qsizetype>("bytes"); // a file of this size; 0: a folder
        QTest::addColumn<int>("goOnFor");     // how many times the copy is let go on before it is stopped
        QTest::newRow("copy of a file, before it begins") << true << qsizetype(10) << 0;
        QTest::newRow("copy of a folder, half-way") << true << qsizetype(0) << 3;
        QTest::newRow("move of a folder across devices, half-way") << false << qsizetype(0) << 3;
        QTest::newRow("move of a large file across devices, between two pieces")
            << false << qsizetype(20 << 20) << 2;
    }

    void abandonedCopiesLeaveNothing()
    {
        QFETCH(bool, copy);
        QFETCH(qsizetype, bytes);
        QFETCH(int, goOnFor);
        const QString source = m_dir.filePath(QStringLiteral("from/item"));
        const QString destinationFolder = m_dir.filePath(QStringLiteral("to"));
        if (bytes > 0)
            writeFile(source, QByteArray(bytes, 'z'));
        else
            makeItem(source, Item::folder);
        QDir().mkpath(destinationFolder);
        const QStringList sourceBefore = listing(m_dir.filePath(QStringLiteral("from")));
        int asked = 0;
        const FileManager files =
            FileManager(faults(!copy, QString())).abandoningCopiesWhen([&] { return ++asked > goOnFor; });

        const QString destination = destinationFolder + QStringLiteral("/item");
        const auto done = copy ? files.copyItem(source, destination) : files.moveItem(source, destination);

        QVERIFY(!done.has_value());
        QCOMPARE(done.error().code, ECANCELED);
        QCOMPARE(asked, goOnFor + 1);
        QCOMPARE(listing(destinationFolder), QStringList());
        QCOMPARE(partialLeftovers(destinationFolder), QStringList());
        QCOMPARE(listing(m_dir.filePath(QStringLiteral("from"))), sourceBefore);
    }

    // Each copy and move between file systems notes its partial file before writing it, for as long as it
    // is under way; what it leaves, done or failed, is no note at all.
    void partialFilesAreNotedWhileUnderWay_data()
    {
        QTest::addColumn<bool>("copy");
        QTest::addColumn<Item>("item");
        QTest::addColumn<QString>("failCopyOf");
        for (const bool copy : {false, true}) {
            const QByteArray verb = copy ? "copy of a " : "move across devices of a ";
            QTest::newRow(verb + "file") << copy << Item::file << QString();
            QTest::newRow(verb + "folder") << copy << Item::folder << QString();
            QTest::newRow(verb + "folder, failing half-way") << copy << Item::folder << QStringLiteral("sub/b.txt");
        }
    }

    void partialFilesAreNotedWhileUnderWay()
    {
        QFETCH(bool, copy);
        QFETCH(Item, item);
        QFETCH(QString, failCopyOf);
        const QString source = m_dir.filePath(QStringLiteral("from/item"));
        const QString destinationFolder = m_dir.filePath(QStringLiteral("to"));
        makeItem(source, item);
        QDir().mkpath(destinationFolder);
        const QString notesFolder = m_dir.filePath(QStringLiteral("data/TransfersUnderWay"));
        const auto notes = [&] { return QDir(notesFolder).entryList(QDir::Files | QDir::Hidden); };
        // What the notes and the destination folder held each time the copy went on.
        QSet<QString> seen;
        const FileManager files =
            FileManager(faults(!copy, failCopyOf))
                .notingPartialFilesIn(std::make_shared<PartialFileNotes>(notesFolder))
                .abandoningCopiesWhen([&] {
                    const QStringList partials = partialLeftovers(destinationFolder);
                    const QStringList noted = notes();
                    seen.insert(QStringLiteral("%1 noted, %2 partial").arg(noted.size()).arg(partials.size()));
                    if (partials.size() == 1 && noted.size() == 1 && noted.first() != partials.first().mid(1) + ".note")
                        seen.insert(QStringLiteral("another partial file noted"));
                    return false;
                });

        const QString destination = destinationFolder + QStringLiteral("/item");
        const auto done = copy ? files.copyItem(source, destination) : files.moveItem(source, destination);

        QCOMPARE(done.has_value(), failCopyOf.isEmpty());
        QVERIFY(seen.contains(QStringLiteral("1 noted, 1 partial")));
        QVERIFY(!seen.contains(QStringLiteral("0 noted, 1 partial")));
        QVERIFY(!seen.contains(QStringLiteral("another partial file noted")));
        QCOMPARE(notes(), QStringList());
        QCOMPARE(partialLeftovers(destinationFolder), QStringList());
    }

    void copiesKeepModesAndTimes()
    {
        const QString folder = m_dir.filePath(QStringLiteral("tree"));
        const QString file = folder + QStringLiteral("/script.sh");
        writeFile(file, "#!/bin/sh\n");
        QVERIFY(chmod(QFile::encodeName(file).constData(), 0751) == 0);
        QVERIFY(chmod(QFile::encodeName(folder).constData(), 0750) == 0);
        const struct timespec old[2] = {{1'000'000, 0}, {1'500'000'000, 123'456'789}};
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(file).constData(), old, 0) == 0);
        QVERIFY(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), old, 0) == 0);

        for (const bool crossDevice : {false, true}) {
            const QString copy = m_dir.filePath(crossDevice ? QStringLiteral("moved") : QStringLiteral("copied"));
            const FileManager files(faults(crossDevice, QString()));
            if (crossDevice) {
                const QString staging = m_dir.filePath(QStringLiteral("staging"));
                QVERIFY(files.copyItem(folder, staging).has_value());
                QVERIFY(files.moveItem(staging, copy).has_value());
            } else {
                QVERIFY(files.copyItem(folder, copy).has_value());
            }
            for (const auto &[path, mode] :
                 {std::pair{copy, 0750}, std::pair{copy + QStringLiteral("/script.sh"), 0751}}) {
                struct stat info {};
                QVERIFY(stat(QFile::encodeName(path).constData(), &info) == 0);
                QCOMPARE(int(info.st_mode & 07777), mode);
                QCOMPARE(qint64(info.st_mtim.tv_sec), qint64(1'500'000'000));
                QCOMPARE(qint64(info.st_mtim.tv_nsec), qint64(123'456'789));
            }
        }
    }

    void removeItemTakesTheWholeFolder()
    {
        const QString folder = m_dir.filePath(QStringLiteral("gone"));
        makeItem(folder, Item::folder);
        const FileManager files;
        QVERIFY(files.removeItem(folder).has_value());
        QVERIFY(!files.fileExists(folder));
        const auto missing = files.removeItem(folder);
        QVERIFY(!missing && missing.error().isNoSuchFile());
    }

    void createDirectory()
    {
        const FileManager files;
        const QString deep = m_dir.filePath(QStringLiteral("a/b/c"));
        QVERIFY(files.createDirectory(deep).has_value());
        QVERIFY(files.createDirectory(deep).has_value()); // existing is fine
        writeFile(m_dir.filePath(QStringLiteral("plain")), "x");
        const auto blocked = files.createDirectory(m_dir.filePath(QStringLiteral("plain/sub")));
        QVERIFY(!blocked);
        QCOMPARE(blocked.error().code, ENOTDIR);
    }

    void inexactPathsAreRefused_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<QString>("path"); // relative to the temporary folder; the item the operation names

        const QString nul = QStringLiteral("in/a.txt") + QChar(u'\0') + QStringLiteral("/../b.txt");
        // Encodes as the bytes of "caf\uFFFD.txt", the decoy's name.
        const QString unencodable = QStringLiteral("in/caf") + QChar(0xD800) + QStringLiteral(".txt");
        QTest::newRow("remove, NUL") << Operation::remove << nul;
        QTest::newRow("remove, unencodable") << Operation::remove << unencodable;
        QTest::newRow("move from, unencodable") << Operation::moveFrom << unencodable;
        QTest::newRow("move to, NUL") << Operation::moveTo << QStringLiteral("in/b.txt") + QChar(u'\0');
        QTest::newRow("copy from, NUL") << Operation::copyFrom << nul;
        QTest::newRow("create folder, NUL") << Operation::createFolder << QStringLiteral("in/new") + QChar(u'\0');
        QTest::newRow("trash, unencodable") << Operation::trash << unencodable;
    }

    void inexactPathsAreRefused()
    {
        QFETCH(Operation, operation);
        QFETCH(QString, path);
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("data"))));
        writeFile(m_dir.filePath(QStringLiteral("in/a.txt")), "a");
        writeFile(m_dir.filePath(QStringLiteral("in/caf\uFFFD.txt")), "decoy");
        const QStringList before = listing(m_dir.path());

        const FileManager files;
        const QString named = m_dir.filePath(path);
        const QString other = m_dir.filePath(QStringLiteral("out.txt"));
        std::expected<void, PlatformError> done;
        switch (operation) {
        case Operation::remove: done = files.removeItem(named); break;
        case Operation::moveFrom: done = files.moveItem(named, other); break;
        case Operation::moveTo: done = files.moveItem(m_dir.filePath(QStringLiteral("in/a.txt")), named); break;
        case Operation::copyFrom: done = files.copyItem(named, other); break;
        case Operation::createFolder: done = files.createDirectory(named); break;
        case Operation::trash:
            if (const auto trashed = files.trashItem(named); !trashed) done = std::unexpected(trashed.error());
            break;
        }
        QVERIFY(!done.has_value());
        QCOMPARE(done.error().code, EINVAL);
        QCOMPARE(listing(m_dir.path()), before);
        QVERIFY(!files.fileExists(named));
    }

    void swappedFolderIsNotFollowed_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<int>("expectedError");
        QTest::newRow("remove") << Operation::remove << 0;
        QTest::newRow("copy") << Operation::copyFrom << ENOTDIR;
        QTest::newRow("move across devices") << Operation::moveFrom << ENOTDIR;
    }

    // A folder of the tree is swapped for a link to an outside folder once the walk has found it to be a
    // folder and before it goes in: nothing outside may be removed or copied in.
    void swappedFolderIsNotFollowed()
    {
        QFETCH(Operation, operation);
        QFETCH(int, expectedError);
        const QString outside = m_dir.filePath(QStringLiteral("outside"));
        writeFile(outside + QStringLiteral("/keep.txt"), "keep");
        writeFile(outside + QStringLiteral("/inner/keep.txt"), "keep too");
        const QString victim = m_dir.filePath(QStringLiteral("watched/victim"));
        writeFile(victim + QStringLiteral("/a.txt"), "a");
        writeFile(victim + QStringLiteral("/sub/b.txt"), "b");
        const QString destination = m_dir.filePath(QStringLiteral("watched/copy"));
        const QStringList outsideBefore = listing(outside);

        const QString sub = victim + QStringLiteral("/sub");
        bool swapped = false;
        const FileManager files([&](FileManager::Step step, const QString &path) {
            if (step == FileManager::Step::rename) return EXDEV;
            if ((step == FileManager::Step::removeItem || step == FileManager::Step::copyItem) && path == sub &&
                !swapped) {
                swapped = QDir().rename(sub, m_dir.filePath(QStringLiteral("set-aside"))) && QFile::link(outside, sub);
            }
            return 0;
        });
        std::expected<void, PlatformError> done;
        if (operation == Operation::remove)
            done = files.removeItem(victim);
        else if (operation == Operation::copyFrom)
            done = files.copyItem(victim, destination);
        else
            done = files.moveItem(victim, destination);

        QVERIFY(swapped);
        QCOMPARE(listing(outside), outsideBefore);
        QCOMPARE(done.has_value() ? 0 : done.error().code, expectedError);
        QCOMPARE(files.fileExists(victim), expectedError != 0);
        QVERIFY(!files.fileExists(destination));
        QCOMPARE(partialLeftovers(m_dir.filePath(QStringLiteral("watched"))), QStringList());
    }

    void danglingLinkCountsAsExisting()
    {
        const QString link = m_dir.filePath(QStringLiteral("dangling"));
        QVERIFY(QFile::link(m_dir.filePath(QStringLiteral("nowhere")), link));
        QVERIFY(FileManager().fileExists(link));
    }

    void tags_data()
    {
        QTest::addColumn<QByteArray>("stored"); // nullptr: no attribute
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("no attribute") << QByteArray() << QStringList();
        QTest::newRow("two tags in order")
            << QByteArray("Red,Work") << QStringList{QStringLiteral("Red"), QStringLiteral("Work")};
        QTest::newRow("empty parts skipped") << QByteArray(",Red,,") << QStringList{QStringLiteral("Red")};
        QTest::newRow("unicode") << QByteArray("项目,Ärger")
                                 << QStringList{QStringLiteral("项目"), QStringLiteral("Ärger")};
    }

    void tags()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, expected);
        if (!support::userAttributesWork(m_dir.path()))
            QSKIP("the test folder's file system does not take user extended attributes");
        const QString file = m_dir.filePath(QStringLiteral("tagged.txt"));
        writeFile(file, "x");
        if (!stored.isNull())
            QVERIFY(setxattr(QFile::encodeName(file).constData(), "user.xdg.tags", stored.constData(), stored.size(),
                             0) == 0);

        const FileManager files;
        QCOMPARE(files.tagNames(file).value_or(QStringList{QStringLiteral("<error>")}), expected);

        const QStringList written = expected + QStringList{QStringLiteral("New")};
        QVERIFY(files.setTagNames(file, written).has_value());
        QCOMPARE(files.tagNames(file).value_or(QStringList()), written);
        QVERIFY(files.setTagNames(file, {}).has_value());
        QVERIFY(getxattr(QFile::encodeName(file).constData(), "user.xdg.tags", nullptr, 0) < 0 && errno == ENODATA);
    }

    void unreadableTagsAreAnError_data()
    {
        QTest::addColumn<bool>("injected");
        QTest::newRow("read fails (injected EIO)") << true;
        QTest::newRow("file without read permission") << false;
    }

    void unreadableTagsAreAnError()
    {
        QFETCH(bool, injected);
        if (!support::userAttributesWork(m_dir.path()))
            QSKIP("the test folder's file system does not take user extended attributes");
        if (!injected && geteuid() == 0) QSKIP("running as root, which reads any file's attributes");
        const QString file = m_dir.filePath(QStringLiteral("locked.txt"));
        writeFile(file, "x");
        QVERIFY(setxattr(QFile::encodeName(file).constData(), "user.xdg.tags", "Red", 3, 0) == 0);
        if (!injected) QVERIFY(chmod(QFile::encodeName(file).constData(), 0) == 0);
        const FileManager files([injected](FileManager::Step step, const QString &) {
            return injected && step == FileManager::Step::readTags ? EIO : 0;
        });
        const auto tags = files.tagNames(file);
        QVERIFY(!tags.has_value());
        QCOMPARE(tags.error().code, injected ? EIO : EACCES);
    }

    void volumeIdentityOfAPlannedPath()
    {
        const auto folder = volumeIdentity(m_dir.path());
        QVERIFY(folder.has_value());
        QCOMPARE(volumeIdentity(m_dir.filePath(QStringLiteral("not/yet/there.txt"))), folder);
        QCOMPARE(mountPoint(m_dir.filePath(QStringLiteral("nothing"))), std::nullopt);
        const auto top = mountPoint(m_dir.path());
        QVERIFY(top.has_value());
        QCOMPARE(volumeIdentity(*top), folder);
        QVERIFY(m_dir.path().startsWith(*top));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestFileManager)
#include "tst_file_manager.moc"
