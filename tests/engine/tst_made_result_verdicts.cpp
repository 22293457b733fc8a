#include "engine/made_result_verdicts.h"
#include "support/counted_data_reads.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

MadeResultVerdicts::Seen seen(const QString &path)
{
    const auto version = zavik::regularFileVersion(path);
    if (!version) qFatal("no regular file at %s", qPrintable(path));
    return {path, *version};
}

} // namespace

class TestMadeResultVerdicts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Only a whole read of both files as they were seen is kept: anything else is asked again.
    void keepsOnlyWhatWasReadWhole_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<int>("kept");
        QTest::newRow("read whole") << "whole" << 1;
        QTest::newRow("the read failed") << "failed" << 0;
        QTest::newRow("cancelled before the end") << "cancelled" << 0;
        QTest::newRow("the source changed while it was read") << "changed" << 0;
    }

    void keepsOnlyWhatWasReadWhole()
    {
        QFETCH(QString, read);
        QFETCH(int, kept);
        QTemporaryDir root;
        const QString source = writeFile(root.filePath(QStringLiteral("a.pdf")), "pdf bytes");
        const QString copy = writeFile(root.filePath(QStringLiteral("b/a.pdf")), "pdf bytes");
        letChangesSettle({source, copy});
        int reads = 0;
        MadeResultVerdicts::Readers readers;
        readers.sameData = [&](const QString &first, const QString &second, const zavik::CancellationToken &token) {
            ++reads;
            if (read == u"failed") return std::optional<bool>();
            if (read == u"changed") writeFile(source, "PDF BYTES");
            return zavik::haveSameData(first, second, token);
        };
        MadeResultVerdicts verdicts(readers);
        zavik::CancellationToken cancellation;
        if (read == u"cancelled") cancellation.cancel();
        const auto first = verdicts.holdsSameData(seen(source), seen(copy), cancellation);
        QCOMPARE(first.has_value(), read == u"whole" || read == u"changed");
        QCOMPARE(verdicts.size(), kept);
        if (read == u"changed") return; // the source is another version now: a new question
        verdicts.holdsSameData(seen(source), seen(copy), cancellation);
        QCOMPARE(reads, 2 - kept);
    }

    // On a card whose file system keeps no change time, an edit in place that keeps the file's date leaves
    // its version as it was: an answer about a file there is read again at every question, never kept.
    // Everywhere else, network and FUSE homes included, it is kept: a home there is read once, not at every
    // refresh.
    void keepsAnswersUnlessChangeTimesAreLost_data()
    {
        QTest::addColumn<QByteArray>("fileSystem");
        QTest::addColumn<QString>("where"); // which of the two files lies on it; the other on ext4
        QTest::addColumn<int>("reads");     // of two questions about the same two files
        QTest::newRow("NFS home") << QByteArray("nfs4") << "both" << 1;
        QTest::newRow("CIFS share") << QByteArray("cifs") << "both" << 1;
        QTest::newRow("FUSE home") << QByteArray("fuse.sshfs") << "both" << 1;
        QTest::newRow("a file system not known") << QByteArray("zonefs") << "both" << 1;
        QTest::newRow("FAT card, the source") << QByteArray("vfat") << "source" << 2;
        QTest::newRow("FAT card, the copy") << QByteArray("vfat") << "copy" << 2;
        QTest::newRow("old FAT") << QByteArray("msdos") << "both" << 2;
        QTest::newRow("exFAT stick") << QByteArray("exfat") << "both" << 2;
        QTest::newRow("exFAT through FUSE") << QByteArray("fuseblk") << "both" << 2;
        QTest::newRow("exFAT through FUSE, named") << QByteArray("fuseblk.exfat") << "copy" << 2;
        QTest::newRow("no file system found") << QByteArray() << "source" << 2;
    }

    void keepsAnswersUnlessChangeTimesAreLost()
    {
        QFETCH(QByteArray, fileSystem);
        QFETCH(QString, where);
        QFETCH(int, reads);
        QTemporaryDir root;
        const QString source = writeFile(root.filePath(QStringLiteral("DCIM/a.jpg")), "jpeg bytes");
        const QString copy = writeFile(root.filePath(QStringLiteral("Backup/a.jpg")), "jpeg bytes");
        letChangesSettle({source, copy});
        int read = 0;
        MadeResultVerdicts::Readers readers;
        readers.sameData = [&](const QString &first, const QString &second, const zavik::CancellationToken &token) {
            ++read;
            return zavik::haveSameData(first, second, token);
        };
        readers.fileSystemName = [&](const QString &path) {
            const bool there = where == u"both" || path == (where == u"source" ? source : copy);
            return there ? fileSystem : QByteArray("ext4");
        };
        MadeResultVerdicts verdicts(readers);
        for (int i = 0; i < 2; ++i)
            QCOMPARE(verdicts.holdsSameData(seen(source), seen(copy), {}), std::optional(true));
        QCOMPARE(read, reads);
        QCOMPARE(verdicts.size(), 2 - reads);
    }

    // The file system of a path is named, of a path not yet there by the folder that would hold it.
    void namesTheFileSystemOfAPath()
    {
        QTemporaryDir root; // the tests' own folders lie on a file system that keeps change times
        const QString file = writeFile(root.filePath(QStringLiteral("a.txt")), "a");
        const QByteArray name = zavik::fileSystemName(file);
        QVERIFY(!name.isEmpty());
        QVERIFY(!zavik::losesChangeTimes(name));
        QCOMPARE(zavik::fileSystemName(root.filePath(QStringLiteral("missing/a.txt"))), name);
        QCOMPARE(zavik::fileSystemName(QStringLiteral("/proc/self/status")), QByteArray("proc"));
    }

    // Past its capacity the verdicts asked for longest ago go: a bound on memory whatever a rule covers.
    void forgetsTheLeastRecentlyAskedWhenFull()
    {
        QTemporaryDir root;
        QList<MadeResultVerdicts::Seen> sources;
        QList<MadeResultVerdicts::Seen> copies;
        QStringList paths;
        for (int i = 0; i < 6; ++i) {
            paths << writeFile(root.filePath(QStringLiteral("%1.txt").arg(i)), QByteArray::number(i))
                  << writeFile(root.filePath(QStringLiteral("copies/%1.txt").arg(i)), QByteArray::number(i));
        }
        letChangesSettle(paths);
        for (int i = 0; i < 6; ++i) {
            sources << seen(paths.at(2 * i));
            copies << seen(paths.at(2 * i + 1));
        }
        CountedDataReads reads;
        MadeResultVerdicts verdicts(reads.readers(), 4);
        QList<std::optional<bool>> answers;
        // Whether asking about pair `i` read any byte.
        const auto ask = [&](int i) {
            const qint64 before = reads.read();
            answers.append(verdicts.holdsSameData(sources.at(i), copies.at(i), {}));
            return reads.read() > before;
        };
        for (int i = 0; i < 4; ++i)
            QVERIFY(ask(i));
        QVERIFY(!ask(0)); // now the most recently asked
        QVERIFY(ask(4));  // full: 1 and 2, asked longest ago, go
        QVERIFY(verdicts.size() <= 4);
        QVERIFY(!ask(0));
        QVERIFY(!ask(3));
        QVERIFY(!ask(4));
        QVERIFY(ask(1));
        QVERIFY(std::ranges::all_of(answers, [](const std::optional<bool> &answer) { return answer == true; }));
    }
};

QTEST_GUILESS_MAIN(TestMadeResultVerdicts)
#include "tst_made_result_verdicts.moc"
