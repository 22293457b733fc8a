#include "platform/zip_archive.h"
#include "support_tree.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <zip.h>

using namespace zavik;
using support::listing;
using support::writeFile;

namespace {

// Entry name → "content" (files), "" (folders) or "->target" (links), with the Unix mode bits.
struct Entry {
    QString content;
    int mode = 0;
};

QMap<QString, Entry> readArchive(const QString &path)
{
    QMap<QString, Entry> entries;
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive) return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive, i, 0));
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(archive, i, 0, &system, &attributes);
        const int mode = int(attributes >> 16);
        QByteArray data;
        if (zip_file_t *file = zip_fopen_index(archive, i, 0)) {
            char buffer[256];
            for (zip_int64_t n; (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
                data.append(buffer, n);
            zip_fclose(file);
        }
        const QString content =
            S_ISLNK(mode) ? QStringLiteral("->") + QString::fromUtf8(data) : QString::fromUtf8(data);
        entries.insert(name, Entry{content, mode & 07777});
    }
    zip_close(archive);
    return entries;
}

} // namespace

class TestZipArchive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fileKeepsItsName()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Report.pdf"));
        writeFile(source, "pdf bytes");
        QVERIFY(chmod(QFile::encodeName(source).constData(), 0640) == 0);
        const QString archive = dir.filePath(QStringLiteral("out/Report.zip"));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));

        QVERIFY(createZipArchive(source, archive).has_value());
        const auto entries = readArchive(archive);
        QCOMPARE(entries.keys(), QStringList{QStringLiteral("Report.pdf")});
        QCOMPARE(entries.value(QStringLiteral("Report.pdf")).content, QStringLiteral("pdf bytes"));
        QCOMPARE(entries.value(QStringLiteral("Report.pdf")).mode, 0640);
        QVERIFY(QFileInfo::exists(source));
        QCOMPARE(
            QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("Report.zip")}); // the hidden work-in-progress name is gone
    }

    void folderIsTheTopEntry()
    {
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("Project"));
        writeFile(source + QStringLiteral("/a.txt"), "a");
        writeFile(source + QStringLiteral("/sub/.hidden"), "h");
        QVERIFY(QFile::link(QStringLiteral("a.txt"), source + QStringLiteral("/link")));
        const QString archive = dir.filePath(QStringLiteral("Project.zip"));

        QVERIFY(createZipArchive(source, archive).has_value());
        const auto entries = readArchive(archive);
        QCOMPARE(entries.keys(), (QStringList{QStringLiteral("Project/"), QStringLiteral("Project/a.txt"),
                                              QStringLiteral("Project/link"), QStringLiteral("Project/sub/"),
                                              QStringLiteral("Project/sub/.hidden")}));
        QCOMPARE(entries.value(QStringLiteral("Project/sub/.hidden")).content, QStringLiteral("h"));
        QCOMPARE(entries.value(QStringLiteral("Project/link")).content, QStringLiteral("->a.txt"));
    }

    void failuresLeaveNothingBehind_data()
    {
        QTest::addColumn<bool>("sourceExists");
        QTest::addColumn<bool>("destinationTaken");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing source") << false << false << QStringLiteral("Report.pdf: No such file or directory");
        QTest::newRow("taken destination") << true << true << QStringLiteral("Report.zip: File exists");
    }

    void failuresLeaveNothingBehind()
    {
        QFETCH(bool, sourceExists);
        QFETCH(bool, destinationTaken);
        QFETCH(QString, messagePart);
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("in/Report.pdf"));
        QDir().mkpath(dir.filePath(QStringLiteral("in")));
        QDir().mkpath(dir.filePath(QStringLiteral("out")));
        if (sourceExists) writeFile(source, "pdf");
        const QString archive = dir.filePath(QStringLiteral("out/Report.zip"));
        if (destinationTaken) writeFile(archive, "older archive");
        const QStringList before = listing(dir.filePath(QStringLiteral("out")));

        const auto created = createZipArchive(source, archive);
        QVERIFY(!created.has_value());
        QVERIFY2(created.error().contains(messagePart), qPrintable(created.error()));
        QCOMPARE(listing(dir.filePath(QStringLiteral("out"))), before);
    }
};

QTEST_GUILESS_MAIN(TestZipArchive)
#include "tst_zip_archive.moc"
