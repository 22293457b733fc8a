/*
 * Checks how the application a file came from is derived, from its name or from the Creator or
 * Producer of a PDF, and how a cache keeps the answers. Documents are built by TestDocuments and
 * written to a temporary directory of each test. The PDF reader and the cache's lookup can be
 * passed in as functions, which lets tests count how often the costly step runs. An absent
 * optional means no answer; the table tests turn it into an empty string to compare it.
 */
#include "model/zavik_localizer.h"
#include "scanning/source_application.h"
#include "support_documents.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The returned path is valid only while the directory object lives, since QTemporaryDir removes
// its contents when destroyed. The name matters as much as the content: its extension decides
// whether a file is treated as a PDF.
QString write(const QTemporaryDir &directory, const QString &name, const QByteArray &content)
{
    const QString path = directory.path() + "/" + name;
    TestDocuments::writeFile(path, content);
    return path;
}

} // namespace

class TestSourceApplication : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void screenshotNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        // The expected label comes from the localizer, so the rows do not depend on the language
        // the tests run in.
        const QString system = ZavikLocalizer::phrase(QStringLiteral("系统截图"), ZavikLanguage::system);
        QTest::newRow("cleanshot") << "cleanshot 2024-01-01.png"
                                   << "CleanShot X";
        // The name holds both an application's name and a general screenshot word; the application
        // wins.
        QTest::newRow("first row wins") << "Xnip screenshot.png"
                                        << "Xnip";
        QTest::newRow("system") << "Screen Shot 2020-01-01 at 10.00.00.png" << system;
        QTest::newRow("chinese") << "截屏2024.png" << system;
        // What the Linux desktops name a screenshot in each language Zavik speaks: GNOME, then KDE Spectacle.
        QTest::newRow("GNOME, English") << "Screenshot from 2026-12-17 05-40-12.png" << system;
        QTest::newRow("Spectacle, English") << "Screenshot_20261217_054012.png" << system;
        QTest::newRow("GNOME, German") << "Bildschirmfoto vom 2026-12-17 05-40-12.png" << system;
        QTest::newRow("Spectacle, German") << "Bildschirmfoto_20261217_054012.png" << system;
        QTest::newRow("GNOME, Japanese") << "スクリーンショット 2026-12-17 10.00.00.png" << system;
        QTest::newRow("GNOME, Chinese") << "截图 2026-12-17 10-00-00.png" << system;
        QTest::newRow("Spectacle, Chinese") << "屏幕截图_20261217_100000.png" << system;
        QTest::newRow("GNOME, Korean") << "스크린샷, 2026-12-17 10-00-00.png" << system;
        QTest::newRow("GNOME, French") << "Capture d’écran du 2026-12-17 10-00-00.png" << system;
        // The row before has the typographic apostrophe U+2019, this one the plain U+0027; both
        // must match.
        QTest::newRow("French, plain apostrophe") << "Capture d'écran du 2026-12-17 10-00-00.png" << system;
        QTest::newRow("GNOME, Italian") << "Schermata del 2026-12-17 10-00-00.png" << system;
        QTest::newRow("GNOME, Spanish") << "Captura de pantalla de 2026-12-17 10-00-00.png" << system;
        // The word stands only in the extension, which is not searched.
        QTest::newRow("only the base name") << "photo.screenshot" << QString();
        QTest::newRow("nothing") << "IMG_0001.jpg" << QString();
    }

    void screenshotNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        // The hint needs just the path; no file is created under /d.
        QCOMPARE(SourceApplication::filenameSourceHint("/d/" + name).value_or(QString()), expected);
    }

    // The second argument of pdfCreator is the size the caller states, not one measured here. An
    // empty string means the document has an empty Creator, while nullopt means there is no answer
    // to use.
    void pdfDocumentInformation()
    {
        QTemporaryDir directory;
        const QString creator =
            write(directory, "a.pdf", TestDocuments::pdfWithInfo("/Creator (Writer) /Producer (Engine)"));
        // The upper-case extension must be accepted as well.
        const QString producer = write(directory, "b.PDF", TestDocuments::pdfWithInfo("/Producer (Engine)"));
        // The word screenshot in the name gives the last check something to fall back on.
        const QString emptyCreator =
            write(directory, "screenshot c.pdf", TestDocuments::pdfWithInfo("/Creator () /Producer (Engine)"));
        const QString notPdf = write(directory, "d.txt", TestDocuments::pdfWithInfo("/Creator (Writer)"));
        QCOMPARE(SourceApplication::pdfCreator(creator, 100), QStringLiteral("Writer"));
        QCOMPARE(SourceApplication::pdfCreator(producer, 100), QStringLiteral("Engine"));
        QCOMPARE(SourceApplication::pdfCreator(emptyCreator, 100), QString());
        QCOMPARE(SourceApplication::pdfCreator(notPdf, 100), std::nullopt);
        // The same small file is refused at this stated size but read at pdfByteLimit itself, so
        // the limit is inclusive and lies below 25'000'000.
        QCOMPARE(SourceApplication::pdfCreator(creator, 25'000'000), std::nullopt);
        QCOMPARE(SourceApplication::pdfCreator(creator, SourceApplication::pdfByteLimit), QStringLiteral("Writer"));
        QCOMPARE(SourceApplication::pdfCreator(write(directory, "e.pdf", "garbage"), 7), std::nullopt);

        QCOMPARE(SourceApplication::sourceApplication(creator), QStringLiteral("Writer"));
        // An empty Creator hides the Producer, so the name decides.
        QCOMPARE(SourceApplication::sourceApplication(emptyCreator),
                 ZavikLocalizer::phrase(QStringLiteral("系统截图"), ZavikLanguage::system));
    }

    // The library is handed only files that begin like a PDF; everything else is settled by five bytes.
    void onlyDocumentsReachThePdfLibrary_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        // How many times the reader must be called for the row.
        QTest::addColumn<int>("reads");
        QTest::addColumn<QString>("expected"); // empty: no answer
        const QByteArray document = TestDocuments::pdfWithInfo("/Creator (Writer)");
        // A fixed seed gives the same bytes in each run.
        QRandomGenerator random(7);
        QByteArray noise(4096, Qt::Uninitialized);
        // fillRange counts in 32-bit words, so 4096 bytes are 1024 of them.
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        // Rules out that the noise happens to begin with the PDF header.
        noise[0] = 'x';
        QTest::newRow("document") << "a.pdf" << document << 1 << "Writer";
        QTest::newRow("random bytes") << "b.pdf" << noise << 0 << "";
        QTest::newRow("empty") << "c.pdf" << QByteArray() << 0 << "";
        QTest::newRow("saved error page") << "d.pdf" << QByteArray("<!DOCTYPE html><p>404</p>") << 0 << "";
        // Five bytes are enough to pass the check, so the reader is called once and finds nothing.
        QTest::newRow("header only") << "e.pdf" << QByteArray("%PDF-") << 1 << "";
        QTest::newRow("document under another name") << "f.txt" << document << 0 << "";
    }

    void onlyDocumentsReachThePdfLibrary()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(int, reads);
        QFETCH(QString, expected);
        QTemporaryDir directory;
        const QString path = write(directory, name, content);
        int calls = 0;
        // Wraps the real reader, so the answer stays genuine while the calls are counted.
        const auto reader = [&](const QString &document) {
            ++calls;
            return zavik::pdfCreatorOrProducer(document);
        };
        QCOMPARE(SourceApplication::sourceApplication(path, reader).value_or(QString()), expected);
        QCOMPARE(calls, reads);
    }

    // An answer is reused only if path, date and size all agree. The first four calls need two
    // lookups, one for each path.
    void cacheFollowsDateAndSize()
    {
        int lookups = 0;
        SourceApplicationCache cache([&](const QString &path) -> std::optional<QString> {
            ++lookups;
            return path.endsWith("none") ? std::nullopt : std::optional(QStringLiteral("App"));
        });
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
        QCOMPARE(cache.cachedSourceApplication("/f", date, 10), QStringLiteral("App"));
        QCOMPARE(cache.cachedSourceApplication("/f", date, 10), QStringLiteral("App"));
        QCOMPARE(cache.cachedSourceApplication("/none", date, 10), std::nullopt);
        QCOMPARE(cache.cachedSourceApplication("/none", date, 10), std::nullopt); // absent answers are kept too
        QCOMPARE(lookups, 2);
        // Each of these three calls misses: a date one millisecond later, then another size, then
        // neither date nor size known. That makes 2 + 3 = 5 lookups.
        cache.cachedSourceApplication("/f", date.addMSecs(1), 10);
        cache.cachedSourceApplication("/f", date.addMSecs(1), 11);
        cache.cachedSourceApplication("/f", std::nullopt, std::nullopt);
        QCOMPARE(lookups, 5);
    }

    // Distinct paths fill the cache to exactly its capacity of 20'000 without a trim. One more
    // entry cuts it to half and is then counted itself: 10'000 + 1. Which entries remain is not
    // checked.
    void cacheTrimsAtItsCapacity()
    {
        // Finds nothing for any path, so the count also shows that absent answers take up room.
        SourceApplicationCache cache([](const QString &) { return std::optional<QString>(); });
        for (int i = 0; i < SourceApplicationCache::capacity; ++i)
            cache.cachedSourceApplication(QStringLiteral("/f%1").arg(i), std::nullopt, 0);
        QCOMPARE(cache.count(), 20'000);
        cache.cachedSourceApplication(QStringLiteral("/last"), std::nullopt, 0);
        QCOMPARE(cache.count(), 10'001);
    }
};

QTEST_GUILESS_MAIN(TestSourceApplication)
#include "tst_source_application.moc"
