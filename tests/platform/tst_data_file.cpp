#include "platform/data_file.h"
#include "platform/zip_archive.h"
#include "platform/zip_package.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

namespace {

constexpr qsizetype chunk = 256 * 1024; // the readers' chunk, so that rows fall on either side of its end

QByteArray pattern(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

class TestDataFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Compared a chunk at a time: a difference or an end after the first chunk still tells them apart.
    void comparesWholeFiles_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<bool>("same");

        QByteArray late = pattern(chunk + 10);
        late[chunk + 5] = 'x';
        QTest::newRow("the same few bytes") << QByteArray("hello") << QByteArray("hello") << true;
        QTest::newRow("both empty") << QByteArray() << QByteArray() << true;
        QTest::newRow("one byte apart") << QByteArray("hello") << QByteArray("jello") << false;
        QTest::newRow("the same chunks and more") << pattern(2 * chunk + 3) << pattern(2 * chunk + 3) << true;
        QTest::newRow("apart after the first chunk") << pattern(chunk + 10) << late << false;
        QTest::newRow("one ends where the chunk does") << pattern(chunk) << pattern(chunk + 1) << false;
    }

    void comparesWholeFiles()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(bool, same);
        QTemporaryDir folder;
        const QString one = folder.filePath(QStringLiteral("one"));
        const QString other = folder.filePath(QStringLiteral("other"));
        QVERIFY(writeFile(one, first) && writeFile(other, second));
        QCOMPARE(haveSameData(one, other, {}), std::optional(same));
        QCOMPARE(haveSameData(other, one, {}), std::optional(same));
    }

    // The CRC-32 a ZIP archive records for a file of several chunks is the one read from the file.
    void checksumIsTheArchives()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("data.bin"));
        const QByteArray bytes = pattern(2 * chunk + 17);
        QVERIFY(writeFile(file, bytes));
        const QString archive = folder.filePath(QStringLiteral("data.zip"));
        QVERIFY(createZipArchive(file, archive).has_value());
        const auto package = ZipPackage::open(archive);
        QVERIFY(package.has_value());
        const QList<ZipMemberEntry> members = package->members();
        QCOMPARE(members.size(), 1);
        QVERIFY(members.first().crc32.has_value());

        const std::optional<DataChecksum> sum = dataChecksum(file, {});
        QVERIFY(sum.has_value());
        QCOMPARE(sum->byteSize, qint64(bytes.size()));
        QCOMPARE(sum->crc32, *members.first().crc32);
        QVERIFY(writeFile(folder.filePath(QStringLiteral("check")), "123456789"));
        QCOMPARE(dataChecksum(folder.filePath(QStringLiteral("check")), {})->crc32, 0xCBF43926u);
    }

    // Nothing is read through a link, from a folder, from what is missing or once cancelled.
    void readsOnlyRegularFiles()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(file, "hello"));
        const QString link = folder.filePath(QStringLiteral("link"));
        QVERIFY(QFile::link(file, link));
        for (const QString &unread : {link, folder.path(), folder.filePath(QStringLiteral("missing"))}) {
            QCOMPARE(haveSameData(file, unread, {}), std::nullopt);
            QVERIFY(!dataChecksum(unread, {}));
        }
        CancellationToken cancelled;
        cancelled.cancel();
        QCOMPARE(haveSameData(file, file, cancelled), std::nullopt);
        QVERIFY(!dataChecksum(file, cancelled));
    }
};

QTEST_GUILESS_MAIN(TestDataFile)
#include "tst_data_file.moc"
