#include "scanning/listing_read_ahead.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

namespace {

QStringList names(const ListingReadAhead::Listing &listing)
{
    QStringList found;
    if (listing)
        for (const DirectoryItem &item : *listing)
            found.append(QString::fromUtf8(item.name));
    found.sort();
    return found;
}

// Directories a/a1, a/a1/deep, a/a2, b, each holding one file named after it.
void makeTree(const QString &root)
{
    for (const char *directory : {"a/a1/deep", "a/a2", "b"})
        QVERIFY(QDir(root).mkpath(QString::fromLatin1(directory)));
    for (const char *directory : {"a", "a/a1", "a/a1/deep", "a/a2", "b"}) {
        QFile file(root + '/' + QString::fromLatin1(directory) + "/file");
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
}

// Versions of paths as a cache keeps them; a test moves one as an invalidation would.
struct Versions {
    QMutex lock;
    QHash<QByteArray, quint64> byPath;
    quint64 of(const QByteArray &path)
    {
        QMutexLocker locker(&lock);
        return byPath.value(path);
    }
    void bump(const QByteArray &path)
    {
        QMutexLocker locker(&lock);
        ++byPath[path];
    }
};

} // namespace

class TestListingReadAhead : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Whichever thread reads a listing, and however far the threads have read on below it, each
    // listing taken is the directory's own, in the depth-first order a walk takes them.
    void listingsTakenAreTheDirectoriesOwn()
    {
        QTemporaryDir temporary;
        const QByteArray root = QFile::encodeName(temporary.path());
        makeTree(temporary.path());
        const auto everySubdirectory = [](const QByteArray &path, const QList<DirectoryItem> &items) {
            QList<QByteArray> below;
            for (const DirectoryItem &item : items)
                if (item.status && item.status->type == ItemStatus::Type::directory)
                    below.append(path + '/' + item.name);
            return below;
        };
        for (int round = 0; round < 20; ++round) {
            ListingReadAhead readAhead(nullptr, {}, everySubdirectory, 2);
            readAhead.request(root + "/a", 1);
            readAhead.request(root + "/b", 1);
            for (const char *directory : {"/a", "/a/a1", "/a/a1/deep", "/a/a2", "/b"}) {
                const QByteArray path = root + directory;
                QCOMPARE(names(readAhead.take(path).listing), names(listDirectory(path, false)));
            }
        }
    }

    // A listing read ahead counts from the version its path had when it was asked for: an
    // invalidation after that is not covered by it, and must refuse the listing when it is stored.
    void stampIsNotedWhenAsked()
    {
        QTemporaryDir temporary;
        const QByteArray root = QFile::encodeName(temporary.path());
        makeTree(temporary.path());
        Versions versions;
        ListingReadAhead readAhead(
            nullptr, [&](const QByteArray &path) { return versions.of(path); }, {}, 2);
        readAhead.request(root + "/a");
        versions.bump(root + "/a");
        const ListingReadAhead::Taken asked = readAhead.take(root + "/a");
        QCOMPARE(asked.stamp, std::optional<quint64>(0));
        QCOMPARE(names(asked.listing), QStringList({"a1", "a2", "file"}));

        // Never asked for: read on the spot, and the caller reads the version itself.
        const ListingReadAhead::Taken unasked = readAhead.take(root + "/b");
        QCOMPARE(unasked.stamp, std::nullopt);
        QCOMPARE(names(unasked.listing), QStringList({"file"}));
        QVERIFY(!readAhead.take(root + "/missing").listing);
    }
};

QTEST_GUILESS_MAIN(TestListingReadAhead)
#include "tst_listing_read_ahead.moc"
