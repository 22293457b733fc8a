/*
 * Checks how DuplicateDetector groups equal files and similarly named ones, and which copies it
 * picks for removal. The content tests describe a tree as Item rows, makeTree puts it on disk in a
 * temporary folder and hands back matching records, and namesOf reduces the groups found to bare
 * names for comparison. The tests of similar names and of the kept copy work on records alone,
 * with paths that nothing creates. CountingReads takes the place of the detector's read function
 * where a test has to count bytes, shorten reads or cancel partway.
 */
#include "cleanup/duplicate_detector.h"

#include "model/path_components.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace zavik;

namespace {

constexpr qint64 mebibyte = 1'048'576;

// One entry of a small tree; `size` is also the size its record claims.
struct Item {
    // A missing item gets a record but nothing on disk, as if the file had vanished after it was
    // listed.
    enum Kind { file, sparse, hardLink, symbolicLink, fifo, missing };
    QString name;
    // For links this is not taken from the target: the row has to repeat the target's size, or the
    // detector would part the two by size before the case under test is reached.
    qint64 size = 0;
    Kind kind = file;
    int seed = 0;       // content pattern; equal seeds and sizes give equal content
    qint64 flipAt = -1; // one byte changed there
    QString target;     // of a link
};

Item filled(const QString &name, qint64 size, int seed = 0, qint64 flipAt = -1)
{
    return {name, size, Item::file, seed, flipAt, {}};
}
// The size must be at least 1, because makeTree writes the last byte at size - 1.
Item sparse(const QString &name, qint64 size) { return {name, size, Item::sparse, 0, -1, {}}; }
Item linked(Item::Kind kind, const QString &name, const QString &target, qint64 size)
{
    return {name, size, kind, 0, -1, target};
}
Item special(Item::Kind kind, const QString &name, qint64 size) { return {name, size, kind, 0, -1, {}}; }

// The term i >> 9 shifts the values every 512 bytes, so neighbouring blocks differ: with seed 1,
// byte 0 is 7 and byte 512 is 8. Seeds less than 256 apart differ in every byte, since 7 is odd.
QByteArray pattern(qint64 size, int seed, qint64 flipAt)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + (i >> 9) + seed * 7) & 0xff);
    // Inverting the bits changes the byte whatever its value was. The position must lie below the
    // size.
    if (flipAt >= 0) bytes[flipAt] = char(~bytes[flipAt]);
    return bytes;
}

// Touches no file, so a record may claim a size or a path that does not exist. The modification
// time stays unset; leavesOneKeeperPerGroup fills it in itself.
FileRecord recordAt(const QString &path, qint64 size, FileCategory category = FileCategory::documents)
{
    FileRecord record;
    record.url = QUrl::fromLocalFile(path);
    record.name = record.url.fileName();
    record.fileExtension = splitFileName(record.name).extension.toLower();
    record.category = category;
    record.byteSize = size;
    return record;
}

// Makes the items under `root` in order and returns one record per item, in the same order.
QList<FileRecord> makeTree(const QString &root, const QList<Item> &items)
{
    QList<FileRecord> records;
    // Order matters for hard links: the target has to come earlier in the list, or link() fails
    // and the whole run stops.
    for (const Item &item : items) {
        const QString path = root + QLatin1Char('/') + item.name;
        const QByteArray native = QFile::encodeName(path);
        switch (item.kind) {
        case Item::file:
        case Item::sparse: {
            // The block ends the file's life, which closes and flushes it before a later item
            // links to it or the detector reads it.
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write the fixture");
            if (item.kind == Item::file) {
                file.write(pattern(item.size, item.seed, item.flipAt));
            } else { // only the last byte is written: the rest takes no disk space
                file.resize(item.size - 1);
                file.seek(item.size - 1);
                file.write("z", 1);
            }
            break;
        }
        case Item::hardLink:
            if (::link(QFile::encodeName(root + QLatin1Char('/') + item.target).constData(), native.constData()) != 0)
                qFatal("cannot link the fixture");
            break;
        case Item::symbolicLink:
            QFile::link(root + QLatin1Char('/') + item.target, path);
            break;
        case Item::fifo:
            // Opening a fifo for reading normally waits for a writer, and no test opens the other
            // end, so a detector that opened it like a plain file would hang.
            if (::mkfifo(native.constData(), 0600) != 0) qFatal("cannot make the fifo");
            break;
        case Item::missing:
            break;
        }
        records.append(recordAt(path, item.size));
    }
    return records;
}

// Keeps the order of the groups and of the files within them, so a comparison with the expected
// lists checks both. Folders are dropped: two files of one name in different folders look the same
// here.
template <typename Group> QList<QStringList> namesOf(const QList<Group> &groups)
{
    QList<QStringList> names;
    for (const Group &group : groups) {
        names.append(QStringList());
        for (const FileRecord &file : group.files)
            names.last().append(file.name);
    }
    return names;
}

// Reads through the system, at most `cap` bytes a time when given, counting what it reads.
struct CountingReads {
    // Zero means no cap.
    qint64 cap = 0;
    // Shared, because a test hands a copy of this object to the detector and then reads the counts
    // through its own. The counters are plain integers without locking, which fits only reads on
    // one thread.
    std::shared_ptr<qint64> total = std::make_shared<qint64>(0);
    std::shared_ptr<qint64> largestRequest = std::make_shared<qint64>(0);
    std::function<void(qint64 total)> after;

    // Hands on the system's result unchanged, so the end of a file (0) and a failure (-1) reach
    // the detector as such. Only positive results are added, but the callback runs after every
    // read.
    qint64 operator()(int descriptor, char *buffer, qint64 capacity) const
    {
        *largestRequest = std::max(*largestRequest, capacity);
        const ssize_t got = ::read(descriptor, buffer, size_t(cap > 0 ? std::min(cap, capacity) : capacity));
        if (got > 0) *total += got;
        if (after) after(*total);
        return got;
    }
};

} // namespace

// Lets QList<Item> serve as a column of test data, as Qt derives the list's metatype from that of
// its element. The macro has to stand outside every namespace.
Q_DECLARE_METATYPE(Item)

class TestDuplicateDetector : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs the slots by name: the one ending in _data fills the table, then its partner
    // runs once for each row. Renaming one without the other leaves the test without its rows.
    void groupsIdenticalFiles_data();
    void groupsIdenticalFiles();
    void readsOnlyWhatItMust_data();
    void readsOnlyWhatItMust();
    void cancellationDiscardsEverything_data();
    void cancellationDiscardsEverything();
    void groupsSimilarNames_data();
    void groupsSimilarNames();
    void leavesOneKeeperPerGroup_data();
    void leavesOneKeeperPerGroup();
    void threadsFindWhatOneThreadFinds();
};

void TestDuplicateDetector::groupsIdenticalFiles_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<QList<QStringList>>("groups");

    QTest::newRow("empty files never") << QList<Item>{filled("a", 0), filled("b", 0), filled("c", 0)}
                                       << QList<QStringList>{};
    // 268,435,456 bytes are 256 times one mebibyte. Both sparse files are zeros with a final z, so
    // their contents are equal and only the size limit separates this row from the next.
    QTest::newRow("largest hashable size") << QList<Item>{sparse("a", 268'435'456), sparse("b", 268'435'456)}
                                           << QList<QStringList>{{"a", "b"}};
    QTest::newRow("one byte over it") << QList<Item>{sparse("a", 268'435'457), sparse("b", 268'435'457)}
                                      << QList<QStringList>{};
    QTest::newRow("exactly one chunk") << QList<Item>{filled("a", mebibyte, 1), filled("b", mebibyte, 1)}
                                       << QList<QStringList>{{"a", "b"}};
    // Byte 199,999 is the last one, so only a comparison of the whole contents can tell these two
    // apart.
    QTest::newRow("last byte differs") << QList<Item>{filled("a", 200'000, 1), filled("b", 200'000, 1, 199'999)}
                                       << QList<QStringList>{};
    // Around the end of the prefix that parts files of one size before they are read whole.
    const qint64 prefix = DuplicateDetector{}.prefixHashByteCount;
    QTest::newRow("prefix-sized copies") << QList<Item>{filled("a", prefix, 1), filled("b", prefix, 1)}
                                         << QList<QStringList>{{"a", "b"}};
    // Offsets count from 0, so prefix - 1 is the last byte the first stage sees and prefix, in the
    // next row, is the first it does not.
    QTest::newRow("last byte of the prefix differs")
        << QList<Item>{filled("a", prefix, 1), filled("b", prefix, 1, prefix - 1)} << QList<QStringList>{};
    // All three files share a prefix; b drops out only once they are read whole, and must not take
    // a or c with it.
    QTest::newRow("first byte past the prefix differs")
        << QList<Item>{filled("a", prefix + 1, 1), filled("b", prefix + 1, 1, prefix), filled("c", prefix + 1, 1)}
        << QList<QStringList>{{"a", "c"}};
    // One set of equal prefixes has to split into two groups. Both would free the same number of
    // bytes, so the group whose first file came earlier in the input leads.
    QTest::newRow("equal prefixes, copies apart")
        << QList<Item>{filled("a", 3 * prefix, 1, 2 * prefix), filled("b", 3 * prefix, 1),
                       filled("c", 3 * prefix, 1, 2 * prefix), filled("d", 3 * prefix, 1)}
        << QList<QStringList>{{"a", "c"}, {"b", "d"}};
    // Reclaimable means all copies but one: the t files free 2 * 1000 = 2000 bytes and the p files
    // 1 * 1500, so t leads although its files are smaller. Within a group t3 stays before t2, as
    // in the input, not sorted by name.
    QTest::newRow("input order, most reclaimable first")
        << QList<Item>{filled("p1", 1500, 5), filled("t1", 1000, 6), filled("p2", 1500, 5), filled("t3", 1000, 6),
                       filled("t2", 1000, 6)}
        << QList<QStringList>{{"t1", "t3", "t2"}, {"p1", "p2"}};
    QTest::newRow("missing copy of three")
        << QList<Item>{filled("a", 5000, 1), special(Item::missing, "b", 5000), filled("c", 5000, 1)}
        << QList<QStringList>{{"a", "c"}};
    QTest::newRow("only one readable copy")
        << QList<Item>{filled("a", 5000, 1), special(Item::missing, "b", 5000)} << QList<QStringList>{};
    // The link's record claims the target's size, so b would look like a perfect copy if the link
    // were followed.
    QTest::newRow("symbolic link not followed")
        << QList<Item>{filled("a", 5000, 1), linked(Item::symbolicLink, "b", "a", 5000)} << QList<QStringList>{};
    // Two names of one file hold the data once, so removing either frees nothing and they do not
    // count as copies.
    QTest::newRow("hard-link pair alone")
        << QList<Item>{filled("a", 5000, 1), linked(Item::hardLink, "b", "a", 5000)} << QList<QStringList>{};
    // The links a and b count as one file, represented by whichever comes first in the records,
    // here a. Together with the real copy c that makes a group of two.
    QTest::newRow("hard-link pair and a copy, first link kept")
        << QList<Item>{filled("c", 5000, 1), filled("a", 5000, 1), linked(Item::hardLink, "b", "a", 5000)}
        << QList<QStringList>{{"c", "a"}};
    QTest::newRow("fifo among the records")
        << QList<Item>{filled("a", 5000, 1), special(Item::fifo, "f", 5000), filled("c", 5000, 1)}
        << QList<QStringList>{{"a", "c"}};
}

void TestDuplicateDetector::groupsIdenticalFiles()
{
    QFETCH(QList<Item>, items);
    QFETCH(QList<QStringList>, groups);
    QTemporaryDir root;
    const QList<FileRecord> records = makeTree(root.path(), items);

    const QList<DuplicateFileGroup> found = DuplicateDetector{}.findDuplicates(records);

    QCOMPARE(namesOf(found), groups);
    for (const DuplicateFileGroup &group : found) {
        QFile first(group.files.first().url.toLocalFile());
        QVERIFY(first.open(QIODevice::ReadOnly));
        // The expected hash is worked out afresh from the whole file, so a group carrying the hash
        // of the prefix alone would fail for files longer than the prefix. The detector must give
        // it as lower-case hex.
        QCryptographicHash expected(QCryptographicHash::Sha256);
        expected.addData(&first);
        QCOMPARE(group.hash, QString::fromLatin1(expected.result().toHex()));
        QCOMPARE(group.byteSize, group.files.first().byteSize);
    }
}

void TestDuplicateDetector::readsOnlyWhatItMust_data()
{
    QTest::addColumn<QList<Item>>("items");
    QTest::addColumn<qint64>("readCap");
    QTest::addColumn<QList<QStringList>>("groups");
    QTest::addColumn<qint64>("bytesRead");

    // 3,145,733 bytes: three full mebibytes and 5 bytes more, so the last read of a file comes
    // back partly filled.
    const qint64 large = 3 * mebibyte + 5;
    const qint64 prefix = DuplicateDetector{}.prefixHashByteCount;
    // The number after the items is the read cap, and the last one the exact total of bytes read
    // over all files.
    QTest::newRow("sizes apart: nothing read") << QList<Item>{filled("a", 1000, 1), filled("b", 2000, 1)} << 0ll
                                               << QList<QStringList>{} << 0ll;
    // Byte 10 lies inside the prefix, so the pair is parted after one prefix each. The total holds
    // only while the prefix is shorter than 200,000 bytes.
    QTest::newRow("prefix differs: nothing past it")
        << QList<Item>{filled("a", 200'000, 1), filled("b", 200'000, 1, 10)} << 0ll << QList<QStringList>{}
        << 2 * prefix;
    // Both names have their prefix read, and the pair is dropped before the full stage.
    QTest::newRow("hard links: prefix only")
        << QList<Item>{filled("a", 200'000, 1), linked(Item::hardLink, "b", "a", 200'000)} << 0ll
        << QList<QStringList>{} << 2 * prefix;
    // The full stage starts again at byte 0, so the prefix is read twice and each file costs
    // prefix + large.
    QTest::newRow("last byte differs: read to the end")
        << QList<Item>{filled("a", large, 1), filled("b", large, 1, large - 1)} << 0ll << QList<QStringList>{}
        << 2 * (prefix + large);
    // With 4,000 bytes a time, a pass over one whole file takes 787 reads. Taking a short read for
    // the end of the file would miss the differing last byte and report a false pair.
    QTest::newRow("short reads still reach the end")
        << QList<Item>{filled("a", large, 1), filled("b", large, 1, large - 1)} << 4000ll << QList<QStringList>{}
        << 2 * (prefix + large);
    QTest::newRow("short reads of equal files") << QList<Item>{filled("a", large, 1), filled("b", large, 1)} << 4000ll
                                                << QList<QStringList>{{"a", "b"}} << 2 * (prefix + large);
}

void TestDuplicateDetector::readsOnlyWhatItMust()
{
    QFETCH(QList<Item>, items);
    QFETCH(qint64, readCap);
    QFETCH(QList<QStringList>, groups);
    QFETCH(qint64, bytesRead);
    QTemporaryDir root;
    const QList<FileRecord> records = makeTree(root.path(), items);
    DuplicateDetector detector;
    const CountingReads reads{readCap};
    // The detector receives a copy; the shared counters carry its reads back to the checks below.
    detector.readChunk = reads;

    QCOMPARE(namesOf(detector.findDuplicates(records)), groups);
    QCOMPARE(*reads.total, bytesRead);
    // Looks at the room the detector offered, not at what came back, so a cap cannot hide a
    // request that is too large.
    QVERIFY(*reads.largestRequest <= mebibyte);
}

void TestDuplicateDetector::cancellationDiscardsEverything_data()
{
    QTest::addColumn<qint64>("cancelAfterBytes"); // −1: before the call

    QTest::newRow("before the call") << -1ll;
    // The hook cancels only above the limit, so a first read of 1,000 bytes does not trigger it
    // but the next bytes read do. The small pair comes to 4,000 in the row below because each
    // 1,000-byte file is read once as a prefix and once whole.
    QTest::newRow("during the prefix stage") << 1000ll;
    // The small pair is done (4,000 bytes), both prefixes of the large pair too: the next read is a full one.
    QTest::newRow("during the full stage") << 4000 + 2 * qint64(DuplicateDetector{}.prefixHashByteCount);
}

void TestDuplicateDetector::cancellationDiscardsEverything()
{
    QFETCH(qint64, cancelAfterBytes);
    QTemporaryDir root;
    // The a and b files are two pairs of copies. The c files differ in size, so they are never
    // hashed and matter only for similar names.
    const QList<FileRecord> records =
        makeTree(root.path(), {filled("a1.bin", 1000, 1), filled("a2.bin", 1000, 1), filled("b1.bin", 200'000, 2),
                               filled("b2.bin", 200'000, 2), filled("c (1).bin", 3000, 3), filled("c.bin", 3100, 4)});
    // An undisturbed run first shows that there are two duplicate groups and one similar group to
    // lose; without it, the empty results below would prove little.
    const DuplicateDetector plain;
    const QList<DuplicateFileGroup> duplicates = plain.findDuplicates(records);
    QCOMPARE(duplicates.size(), 2);
    QCOMPARE(plain.findSimilarCandidates(records, duplicates).size(), 1);

    CancellationToken cancel;
    DuplicateDetector detector;
    CountingReads reads;
    // The lambda holds its own copy of the token. Cancelling that copy has to show in the one
    // passed to findDuplicates, so the copies must share their state.
    reads.after = [cancel, cancelAfterBytes](qint64 total) {
        if (cancelAfterBytes >= 0 && total > cancelAfterBytes) cancel.cancel();
    };
    // The hook must be complete before this assignment: the callback is not shared between copies,
    // so setting it later would not reach the detector.
    detector.readChunk = reads;
    if (cancelAfterBytes < 0) cancel.cancel();

    QCOMPARE(detector.findDuplicates(records, cancel), QList<DuplicateFileGroup>{});
    // Shows that the hook really fired, so the empty result comes from the cancellation and not
    // from a limit that was never passed.
    QVERIFY(cancel.isCancelled());
    QCOMPARE(detector.findSimilarCandidates(records, duplicates, cancel), QList<SimilarFileGroup>{});
}

void TestDuplicateDetector::groupsSimilarNames_data()
{
    QTest::addColumn<QList<FileRecord>>("records");
    QTest::addColumn<QStringList>("excludedPaths");
    QTest::addColumn<QList<QStringList>>("groups");
    QTest::addColumn<QStringList>("signatures");

    // The paths under /scan need not exist: similar names are judged from the records alone.
    const auto doc = [](const QString &name, qint64 size) { return recordAt("/scan/" + name, size); };
    const auto image = [](const QString &name, qint64 size) {
        return recordAt("/scan/" + name, size, FileCategory::images);
    };

    // The allowance is measured from the smaller file: 100,000 * 1.18 = 118,000. Measured from the
    // larger one the gap would be only about 15 %, and the next row would wrongly match. The
    // signature joins category, extension and the name stripped of its version marks.
    QTest::newRow("within 18 %") << QList<FileRecord>{doc("Report (1).pdf", 100'000), doc("report-final.pdf", 118'000)}
                                 << QStringList{} << QList<QStringList>{{"report-final.pdf", "Report (1).pdf"}}
                                 << QStringList{"文档|pdf|report"};
    QTest::newRow("one byte past 18 %")
        << QList<FileRecord>{doc("Report (1).pdf", 100'000), doc("report-final.pdf", 118'001)} << QStringList{}
        << QList<QStringList>{} << QStringList{};
    // Dates, times and separators fall away, which leaves img for both names.
    QTest::newRow("camera names")
        << QList<FileRecord>{image("IMG_20240105_123000.jpg", 2'000'000), image("IMG_20240106_080000.jpg", 2'100'000)}
        << QStringList{} << QList<QStringList>{{"IMG_20240106_080000.jpg", "IMG_20240105_123000.jpg"}}
        << QStringList{"图片|jpg|img"};
    // The words are removed even in the middle of others: Newsletter loses new and becomes
    // sletter, Golden loses old and becomes gen. The images lead with 6,000 bytes against 2,000.
    QTest::newRow("words inside words, larger total first")
        << QList<FileRecord>{doc("Newsletter copy.txt", 1000), doc("sletter.txt", 1000),
                             image("Golden Old Photo.png", 3000), image("genphoto.png", 3000)}
        << QStringList{}
        << QList<QStringList>{{"Golden Old Photo.png", "genphoto.png"}, {"Newsletter copy.txt", "sletter.txt"}}
        << QStringList{"图片|png|genphoto", "文档|txt|sletter"};
    // Stripping a date would leave nothing, so the name itself stays as the signature. That keeps
    // 2024-01-06 out, while the two files of one name in different folders still match.
    QTest::newRow("only removable characters")
        << QList<FileRecord>{doc("a/2024-01-05.txt", 100), doc("2024-01-06.txt", 100), doc("b/2024-01-05.txt", 100)}
        << QStringList{} << QList<QStringList>{{"2024-01-05.txt", "2024-01-05.txt"}}
        << QStringList{"文档|txt|2024-01-05"};
    QTest::newRow("extensions differ") << QList<FileRecord>{image("photo.jpeg", 100), image("photo.jpg", 100)}
                                       << QStringList{} << QList<QStringList>{} << QStringList{};
    QTest::newRow("full-width digits and space")
        << QList<FileRecord>{doc("报告２０２４.pdf", 5000), doc("报告.pdf", 5100), doc("memo\u3000final.pdf", 700),
                             doc("memo.pdf", 700)}
        << QStringList{} << QList<QStringList>{{"报告.pdf", "报告２０２４.pdf"}, {"memo\u3000final.pdf", "memo.pdf"}}
        << QStringList{"文档|pdf|报告", "文档|pdf|memo"};
    // 500, 480 and 450 are all within 18 % of each other, and their total of 1,430 puts them
    // before the b files with 600.
    QTest::newRow("largest first, equal sizes in input order")
        << QList<FileRecord>{doc("a (1).txt", 500), doc("a (2).txt", 450), doc("b (1).txt", 300),
                             doc("a (3).txt", 480), doc("b (2).txt", 300)}
        << QStringList{} << QList<QStringList>{{"a (1).txt", "a (3).txt", "a (2).txt"}, {"b (1).txt", "b (2).txt"}}
        << QStringList{"文档|txt|a", "文档|txt|b"};
    // The excluded path comes down to /scan/a (1).pdf once the dots are resolved. That leaves only
    // a (2).pdf, and a single file makes no group.
    QTest::newRow("duplicates excluded by standard path")
        << QList<FileRecord>{doc("a (1).pdf", 1000), doc("a (2).pdf", 1000)} << QStringList{"/scan/./x/../a (1).pdf"}
        << QList<QStringList>{} << QStringList{};
    QTest::newRow("empty files never") << QList<FileRecord>{doc("z (1).txt", 0), doc("z (2).txt", 0)}
                                       << QStringList{} << QList<QStringList>{} << QStringList{};
}

void TestDuplicateDetector::groupsSimilarNames()
{
    QFETCH(QList<FileRecord>, records);
    QFETCH(QStringList, excludedPaths);
    QFETCH(QList<QStringList>, groups);
    QFETCH(QStringList, signatures);
    DuplicateFileGroup excluded;
    for (const QString &path : excludedPaths)
        excluded.files.append(recordAt(path, 1000));

    // Without excluded paths the detector gets an empty list rather than a list holding one group
    // with no files.
    const QList<SimilarFileGroup> found =
        DuplicateDetector{}.findSimilarCandidates(records, excludedPaths.isEmpty() ? QList<DuplicateFileGroup>{}
                                                                                   : QList{excluded});

    QStringList foundSignatures;
    for (const SimilarFileGroup &group : found) {
        foundSignatures.append(group.signature);
        QCOMPARE(group.category, group.files.first().category);
    }
    QCOMPARE(namesOf(found), groups);
    QCOMPARE(foundSignatures, signatures);
}

void TestDuplicateDetector::leavesOneKeeperPerGroup_data()
{
    QTest::addColumn<QList<QStringList>>("groups"); // "name@seconds modified"
    QTest::addColumn<QStringList>("selected");

    // The expected names are the files to remove, not the one to keep: b at second 10 is the
    // oldest and is therefore absent.
    QTest::newRow("earliest modified kept") << QList<QStringList>{{"a@20", "b@10", "c@30"}} << QStringList{"a", "c"};
    QTest::newRow("equal dates: first kept") << QList<QStringList>{{"a@10", "b@10", "c@10"}} << QStringList{"b", "c"};
    QTest::newRow("each group keeps one")
        << QList<QStringList>{{"a@5", "b@1"}, {"c@1", "d@1"}} << QStringList{"a", "d"};
}

void TestDuplicateDetector::leavesOneKeeperPerGroup()
{
    QFETCH(QList<QStringList>, groups);
    QFETCH(QStringList, selected);
    QList<DuplicateFileGroup> duplicates;
    for (const QStringList &files : groups) {
        duplicates.append(DuplicateFileGroup());
        for (const QString &file : files) {
            FileRecord record = recordAt("/scan/" + file.section('@', 0, 0), 10);
            // Fixed to UTC, so the dates do not depend on the time zone of the machine.
            record.modifiedAt = QDateTime::fromSecsSinceEpoch(file.section('@', 1).toLongLong(), Qt::UTC);
            duplicates.last().files.append(record);
        }
    }

    const QSet<QUrl> urls = DuplicateDetector::duplicateURLsBesideKeepers(duplicates);

    QStringList names;
    for (const QUrl &url : urls)
        names.append(url.fileName());
    // A QSet has no defined order, so the names are sorted before they are compared.
    names.sort();
    QCOMPARE(names, selected);
}

// Enough files for the hashing to spread over threads; a read hook keeps it on one. Both must agree on
// every group, its order and which link of a file counts, with groups both under and over 64 KiB.
void TestDuplicateDetector::threadsFindWhatOneThreadFinds()
{
    QList<Item> items;
    for (int i = 0; i < 60; ++i) { // seven contents of each size class; f2 and f3 differ in their last byte
        const int content = i / 2 % 7;
        // The content number is added to the size, so each of the seven contents has a size of its
        // own in both classes, for example 1,003 and 70,003 bytes for content 3.
        const qint64 size = (i % 2 == 0 ? 1'000 : 70'000) + content;
        items.append(filled(QStringLiteral("f%1").arg(i), size, content, i == 2 || i == 3 ? size - 1 : -1));
    }
    // f1 is file 1, with content 0 and 70,000 bytes, so the link counts as f1 once more and must
    // not appear beside it. f3 has 70,001 bytes and an altered last byte, so f3 and its link are a
    // hard-link pair without a copy.
    items.append(linked(Item::hardLink, QStringLiteral("link-of-f1"), QStringLiteral("f1"), 70'000));
    items.append(linked(Item::hardLink, QStringLiteral("link-of-f3"), QStringLiteral("f3"), 70'001));
    QTemporaryDir root;
    const QList<FileRecord> records = makeTree(root.path(), items);

    DuplicateDetector oneThread;
    oneThread.readChunk = CountingReads{};
    const QList<DuplicateFileGroup> expected = oneThread.findDuplicates(records);
    // Seven contents in two size classes make 14 groups. Each content has at least four files, so
    // losing f2 and f3 empties none of them.
    QCOMPARE(expected.size(), 14);
    QCOMPARE(DuplicateDetector{}.findDuplicates(records), expected);
}

QTEST_GUILESS_MAIN(TestDuplicateDetector)
#include "tst_duplicate_detector.moc"
