#include "platform/zip_package.h"

#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <zip.h>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    for (const auto &[name, bytes] : members) {
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(), bytes.size(), 0);
        if (zip_file_add(archive, name.toUtf8().constData(), source, 0) < 0) return false;
    }
    return zip_close(archive) == 0; // the buffers are read here, while `members` is still alive
}

} // namespace

class TestZipPackage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matchesPatterns_data();
    void matchesPatterns();
    void readsMatchingMembersInOrder();
    void bombStopsAtTheLimitAndWritesNothing();
    void refusesWhatIsNotAPackage();
};

void TestZipPackage::matchesPatterns_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << u"word/document.xml"_s << u"word/document.xml"_s << true;
    QTest::newRow("star") << u"word/header12.xml"_s << u"word/header*.xml"_s << true;
    QTest::newRow("star empty") << u"word/header.xml"_s << u"word/header*.xml"_s << true;
    QTest::newRow("star crosses folders") << u"word/header/a.xml"_s << u"word/header*.xml"_s << true;
    QTest::newRow("question mark") << u"ppt/slide1.xml"_s << u"ppt/slide?.xml"_s << true;
    QTest::newRow("different suffix") << u"word/header1.rels"_s << u"word/header*.xml"_s << false;
    QTest::newRow("prefix only") << u"word/document.xml.bak"_s << u"word/document.xml"_s << false;
    QTest::newRow("case matters") << u"Word/document.xml"_s << u"word/document.xml"_s << false;
}

void TestZipPackage::matchesPatterns()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(bool, matches);
    QCOMPARE(matchesMemberPattern(name, pattern), matches);
}

void TestZipPackage::readsMatchingMembersInOrder()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"p.zip"_s);
    QVERIFY(writeZip(path, {{u"s/sheet2.xml"_s, "two;"}, {u"other.xml"_s, "x"}, {u"s/sheet1.xml"_s, "one;"}}));
    auto package = ZipPackage::open(path);
    QVERIFY(package);
    QCOMPARE(package->memberNames(), (QStringList{u"s/sheet2.xml"_s, u"other.xml"_s, u"s/sheet1.xml"_s}));
    const auto all = package->readMatching(u"s/sheet*.xml"_s, 100);
    QVERIFY(all);
    QCOMPARE(all->bytes, QByteArray("two;one;"));
    QVERIFY(!all->truncated);
    const auto cut = package->readMatching(u"s/sheet*.xml"_s, 6);
    QCOMPARE(cut->bytes, QByteArray("two;on"));
    QVERIFY(cut->truncated);
    const auto exactFit = package->readMatching(u"s/sheet2.xml"_s, 4);
    QCOMPARE(exactFit->bytes, QByteArray("two;"));
    QVERIFY(!exactFit->truncated);
    QVERIFY(!package->readMatching(u"missing*.xml"_s, 100));
}

void TestZipPackage::bombStopsAtTheLimitAndWritesNothing()
{
    // 16 MiB of zeros deflate to a few KiB; reading must inflate no more than asked for.
    QTemporaryDir dir;
    const QString path = dir.filePath(u"bomb.docx"_s);
    QVERIFY(writeZip(path, {{u"word/document.xml"_s, QByteArray(16 * 1024 * 1024, '\0')}}));
    QVERIFY(QFileInfo(path).size() < 1024 * 1024);
    const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // A temporary folder of our own: the shared one changes under tests running in parallel.
    QTemporaryDir privateTemp;
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(privateTemp.path()));
    const auto restoreTemp = qScopeGuard([&] {
        if (previousTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previousTemp);
    });
    QCOMPARE(QDir::tempPath(), privateTemp.path());
    const QStringList tempBefore = QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    auto package = ZipPackage::open(path);
    QVERIFY(package);
    const auto member = package->readMatching(u"word/document.xml"_s, 64'000);
    QVERIFY(member);
    QCOMPARE(member->bytes.size(), 64'000);
    QVERIFY(member->truncated);

    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QCOMPARE(QDir::temp().entryList(QDir::AllEntries | QDir::NoDotAndDotDot), tempBefore);
}

void TestZipPackage::refusesWhatIsNotAPackage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"fake.docx"_s);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("PK\x03\x04 but nothing more");
    file.close();
    QVERIFY(!ZipPackage::open(path));
    QVERIFY(!ZipPackage::open(dir.filePath(u"missing.docx"_s)));
}

QTEST_GUILESS_MAIN(TestZipPackage)
#include "tst_zip_package.moc"
