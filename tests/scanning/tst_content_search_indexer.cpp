/*
 * Checks which files ContentSearchIndexer accepts and what text it stores for them, using
 * documents made on the spot in a temporary directory. The usual path is that a fixture is
 * written, extract() turns its path into a record, runs the indexer on that record alone and hands
 * back the stored text, or nothing when no entry was made. The size gates are asked with made-up
 * records instead, so no file has to exist for them. The converter program and the clock go in
 * through Tools, which lets the tests provoke failing converters and passed time limits without
 * waiting.
 */
#include "scanning/content_search_indexer.h"

#include "support_documents.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/xattr.h>

using namespace Qt::StringLiterals;

namespace {

// Only the record is filled in and no file is created, so a gate at 50 MiB can be tested without
// writing 50 MiB. The extension goes into both the URL and its own field to keep the two in
// agreement.
FileRecord recordOfSize(const QString &extension, qint64 byteSize)
{
    FileRecord record;
    record.url = QUrl(u"file:///a."_s + extension);
    record.fileExtension = extension;
    record.byteSize = byteSize;
    return record;
}

// Stands still for the first `stillReadings` readings, then moves on an hour with every reading.
zavik::Deadline::Clock clockMovingAfter(int stillReadings)
{
    // The count lives behind a shared pointer because a std::function may be copied on its way
    // into the indexer; with a plain captured int each copy would count from its own start. The
    // clock begins at time zero: with stillReadings = 2, readings 1 and 2 give 0 h, reading 3
    // gives 1 h and reading 4 gives 2 h.
    return [readings = std::make_shared<int>(0), stillReadings] {
        const int reading = ++*readings;
        return std::chrono::steady_clock::time_point(std::chrono::hours(std::max(0, reading - stillReadings)));
    };
}

// Only the clock is replaced; the other tools keep their defaults. Each call with a new
// clockMovingAfter() starts a new count, so data rows do not influence one another.
ContentSearchIndexer indexerWithClock(zavik::Deadline::Clock clock)
{
    ContentSearchIndexer::Tools tools;
    tools.clock = std::move(clock);
    return ContentSearchIndexer(tools);
}

// Returns false when the attribute cannot be written, for instance on a file system without user
// attributes, and callers then skip instead of failing. The length is passed explicitly, so the
// stored value has no terminating zero; flags of 0 create the attribute or replace an existing
// one.
bool setOriginURL(const QString &path, const QByteArray &url)
{
    return ::setxattr(QFile::encodeName(path).constData(), "user.xdg.origin.url", url.constData(),
                      static_cast<size_t>(url.size()), 0) == 0;
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once per row of the
// slot with the same name plus _data. A new test needs its declaration in this list, or it is
// never run.
class TestContentSearchIndexer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void sizeGates_data();
    void sizeGates();
    void textFilesAtTheGate();
    void textEncodings_data();
    void textEncodings();
    void dispatchByExtension_data();
    void dispatchByExtension();
    void officePackages();
    void officeStopsGatheringPastTheLimit();
    void pdfEmbeddedText_data();
    void pdfEmbeddedText();
    void wordConverterFallbacks_data();
    void wordConverterFallbacks();
    void runawayConverterStopsAtTheByteLimit();
    void metadataIsValuesOnly();
    void characterBudget();
    void stopsWhenCancelled();
    void recognitionLanguages_data();
    void recognitionLanguages();
    void recognisesImageText();
    void recognisesScannedPdfPages();
    void recognitionEndsAtItsTimeLimit_data();
    void recognitionEndsAtItsTimeLimit();
    void pdfStopsBetweenPagesAtItsTimeLimit_data();
    void pdfStopsBetweenPagesAtItsTimeLimit();

private:
    QString file(const QString &name, const QByteArray &bytes);
    std::optional<QString> extract(const QString &path, bool allowsOCR = false,
                                   const ContentSearchIndexer &indexer = ContentSearchIndexer());

    // Owns the directory of the current run. Replacing it deletes the previous directory with its
    // files, so paths must not be kept from one test or row to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Qt Test calls this before each test function and again for each data row, so rows can reuse a
// name such as note.md without seeing the file of the row before.
void TestContentSearchIndexer::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

QString TestContentSearchIndexer::file(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    // QVERIFY leaves a function with a bare return, which does not compile in one that returns a
    // path. A fixture that cannot be written therefore ends the whole run.
    if (!TestDocuments::writeFile(path, bytes)) qFatal("cannot write fixture");
    return path;
}

// Runs the indexer on one file and reports "no entry" as nullopt, which keeps it apart from an
// entry with empty text. With a single source there is at most one entry, so the first is the one
// wanted and its key need not be looked up.
std::optional<QString> TestContentSearchIndexer::extract(const QString &path, bool allowsOCR,
                                                         const ContentSearchIndexer &indexer)
{
    const ContentSearchIndex index = indexer.index({TestDocuments::recordFor(path)}, {allowsOCR});
    if (index.isEmpty()) return std::nullopt;
    return index.cbegin().value();
}

// The limits are inclusive: a file of exactly the limit passes and one byte more fails, as in
// 2,097,152 = 2 × 1024 × 1024 against 2,097,153. A changed limit needs both of its rows moved
// together.
void TestContentSearchIndexer::sizeGates_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<qint64>("byteSize");
    QTest::addColumn<bool>("indexable");
    QTest::newRow("txt at 2 MiB") << u"txt"_s << qint64(2'097'152) << true;
    QTest::newRow("txt above 2 MiB") << u"txt"_s << qint64(2'097'153) << false;
    QTest::newRow("unknown above 2 MiB") << u"bin"_s << qint64(2'097'153) << false;
    QTest::newRow("odt above 2 MiB") << u"odt"_s << qint64(2'097'153) << false;
    QTest::newRow("webarchive above 2 MiB") << u"webarchive"_s << qint64(2'097'153) << false;
    // Far above the 2 MiB that stops txt, odt and webarchive, which shows that doc files have a
    // larger gate of their own.
    QTest::newRow("doc of 30 MiB") << u"doc"_s << qint64(30 * 1024 * 1024) << true;
    QTest::newRow("doc above 50 MiB") << u"doc"_s << qint64(52'428'801) << false;
    QTest::newRow("png at 15 MiB") << u"png"_s << qint64(15'728'640) << true;
    QTest::newRow("png above 15 MiB") << u"png"_s << qint64(15'728'641) << false;
    QTest::newRow("pdf at 50 MiB") << u"pdf"_s << qint64(52'428'800) << true;
    QTest::newRow("pdf above 50 MiB") << u"pdf"_s << qint64(52'428'801) << false;
    QTest::newRow("docx at 20 MiB") << u"docx"_s << qint64(20'971'520) << true;
    QTest::newRow("docx above 20 MiB") << u"docx"_s << qint64(20'971'521) << false;
}

void TestContentSearchIndexer::sizeGates()
{
    QFETCH(QString, extension);
    QFETCH(qint64, byteSize);
    QFETCH(bool, indexable);
    QCOMPARE(ContentSearchIndexer::isIndexable(recordOfSize(extension, byteSize)), indexable);
}

// Takes the gate through index() with real files, where sizeGates() asks only the predicate. The
// file one byte too large leaves no entry at all, while the accepted one is stored cut to its
// first 16,000 characters.
void TestContentSearchIndexer::textFilesAtTheGate()
{
    const QString atGate = file(u"at.txt"_s, QByteArray(2'097'152, 'a'));
    const QString aboveGate = file(u"above.txt"_s, QByteArray(2'097'153, 'b'));
    const ContentSearchIndex index =
        ContentSearchIndexer().index({TestDocuments::recordFor(atGate), TestDocuments::recordFor(aboveGate)}, {});
    QCOMPARE(index.size(), 1);
    QCOMPARE(index.value(QUrl::fromLocalFile(atGate)), QString(16'000, u'a'));
}

void TestContentSearchIndexer::textEncodings_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Umlauts, Chinese characters and a trailing space in one sample: a wrong decoder changes the
    // letters, and trimming would lose the space.
    const QString sample = u"Grüße 中文 "_s;
    QTest::newRow("utf-8") << sample.toUtf8() << sample;
    QByteArray utf16le("\xFF\xFE", 2);
    // The code units are copied in the machine's own byte order, which agrees with the FF FE mark
    // on a little-endian host. The sample has 9 units of two bytes, so 18 bytes follow the mark.
    utf16le.append(reinterpret_cast<const char *>(sample.utf16()), sample.size() * 2);
    QTest::newRow("utf-16 with byte-order mark") << utf16le << sample;
    // Ten bytes, none of them zero and not valid UTF-8, since E9 must not be followed by a space.
    // An even count could also be split into UTF-16 units, so this row makes sure that text
    // without a byte-order mark is not taken for UTF-16; the next row has five bytes, which could
    // not be.
    QTest::newRow("latin-1, even length") << QByteArray("caf\xE9 cr\xE8me") << u"café crème"_s;
    QTest::newRow("latin-1, odd length") << QByteArray("na\xEFve") << u"naïve"_s;
    QTest::newRow("untrimmed") << QByteArray("  x\n") << u"  x\n"_s;
}

void TestContentSearchIndexer::textEncodings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(extract(file(u"note.md"_s, bytes)), std::optional(text));
}

void TestContentSearchIndexer::dispatchByExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<std::optional<QString>>("text");
    QTest::newRow("unknown extension") << u"data.bin"_s << QByteArray("plain words") << std::optional<QString>();
    QTest::newRow("no extension") << u"README"_s << QByteArray("plain words") << std::optional<QString>();
    QTest::newRow("empty text file") << u"empty.txt"_s << QByteArray() << std::optional<QString>();
    // The title, the style rules and the script must leave nothing behind, while the inline b tag
    // must not split or glue words. Both the entity and the UTF-8 bytes of é have to come out
    // decoded.
    QTest::newRow("html") << u"page.html"_s
                          << QByteArray("<html><head><title>T</title><style>p{}</style></head><body><p>Hello "
                                        "<b>world</b> &amp; caf\xC3\xA9</p><script>x()</script></body></html>")
                          << std::optional(u"Hello world & café"_s);
    QTest::newRow("rtf") << u"letter.rtf"_s
                         << QByteArray("{\\rtf1\\ansi{\\fonttbl\\f0\\fswiss Helvetica;}\\f0\\pard Dear {\\b reader} "
                                       "caf\\'e9 \\u20013?\\par}")
                         << std::optional(u"Dear reader café 中"_s);
    // The bytes stay empty because dispatchByExtension() builds the zip package itself for this
    // name.
    QTest::newRow("odt") << u"report.odt"_s << QByteArray() << std::optional(u"First paragraph Second & last"_s);
    QTest::newRow("webarchive without converter")
        << u"page.webarchive"_s << QByteArray("bplist00") << std::optional<QString>();
    QTest::newRow("broken pdf") << u"broken.pdf"_s << QByteArray("%PDF-1.4 nothing here") << std::optional<QString>();
    QTest::newRow("broken docx") << u"broken.docx"_s << QByteArray("PK not really") << std::optional<QString>();
    // Recognition is off by default in extract(), so an image adds no text, and bytes that are no
    // real PNG do no harm here.
    QTest::newRow("image without recognition")
        << u"scan.png"_s << QByteArray("not decoded") << std::optional<QString>();
}

void TestContentSearchIndexer::dispatchByExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(std::optional<QString>, text);
    QString path = m_dir->filePath(name);
    // An odt is a zip package and cannot be given as a plain byte string in the table. The two
    // paragraphs touch in the XML, so the space expected between them has to come from the removed
    // tags.
    if (name.endsWith(u".odt"))
        QVERIFY(TestDocuments::writeZip(
            path, {{u"mimetype"_s, "application/vnd.oasis.opendocument.text"},
                   {u"content.xml"_s, "<office:document-content><office:body><text:p>First paragraph</text:p>"
                                      "<text:p>Second &amp; last</text:p></office:body></office:document-content>"}}));
    else
        QVERIFY(TestDocuments::writeFile(path, bytes));
    QCOMPARE(extract(path), text);
}

void TestContentSearchIndexer::officePackages()
{
    const QString path = m_dir->filePath(u"memo.docx"_s);
    // The expected text turns &amp;lt; into < and &quot; into a quotation mark but leaves &nbsp;
    // as it stands, so only certain entities are replaced, and one uncovered by replacing &amp; is
    // replaced in turn. The title comes first, then the body, then the footer.
    QVERIFY(TestDocuments::writeZip(
        path, TestDocuments::docxMembers(u"Total &amp;lt; 5 &nbsp; &quot;ok&quot;"_s, u"Quarterly memo"_s)));
    // Each member's stripped text keeps its edge spaces; only the joined text is trimmed.
    QCOMPARE(extract(path), std::optional(u"Quarterly memo   Total < 5 &nbsp; \"ok\"   Footer one"_s));

    const QString sheet = m_dir->filePath(u"book.xlsx"_s);
    // Sheet 2 is deliberately written before sheet 1. The expected B before A would turn round if
    // members were sorted by name.
    QVERIFY(TestDocuments::writeZip(sheet, {{u"xl/sharedStrings.xml"_s, "<sst><si><t>Revenue</t></si></sst>"},
                                            {u"xl/worksheets/sheet2.xml"_s, "<ws><c>B</c></ws>"},
                                            {u"xl/worksheets/sheet1.xml"_s, "<ws><c>A</c></ws>"}}));
    // Members matching one pattern come in the package's own order.
    QCOMPARE(extract(sheet), std::optional(u"Revenue   B A"_s));
}

void TestContentSearchIndexer::officeStopsGatheringPastTheLimit()
{
    const QString path = m_dir->filePath(u"long.docx"_s);
    // The body alone is 500 characters over the limit of 16,000, so the entry is cut to exactly
    // that size. The footer comes after the body, as officePackages() shows, and must not appear.
    QVERIFY(TestDocuments::writeZip(path, TestDocuments::docxMembers(QString(16'500, u'x'))));
    const std::optional<QString> text = extract(path);
    QVERIFY(text);
    QCOMPARE(text->size(), 16'000);
    QVERIFY(!text->contains(u"Footer"));
}

void TestContentSearchIndexer::pdfEmbeddedText_data()
{
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<QString>("title");
    QTest::addColumn<std::optional<QString>>("text");
    const QString thirtyNine = u"Short receipt with thirty-nine letters."_s;
    // Guards the fixture itself: the row is about a text of exactly 39 characters, and an edit to
    // the sentence would otherwise change its meaning unnoticed.
    QCOMPARE(thirtyNine.size(), 39);
    QTest::newRow("39 characters") << QStringList{thirtyNine} << QString() << std::optional(thirtyNine);
    QTest::newRow("two pages") << QStringList{u"Page one text"_s, u"Page two text that is longer than forty"_s}
                               << QString()
                               << std::optional(u"Page one text Page two text that is longer than forty"_s);
    // With no text on the page the title is used instead, and its brackets and comma are dropped
    // on the way. In the rows with page text the title is empty, so there the expected text comes
    // from the pages alone.
    QTest::newRow("no text: metadata") << QStringList{QString()} << u"Annual (draft), 2024"_s
                                       << std::optional(u"Annual draft 2024"_s);
    QTest::newRow("no text, no metadata") << QStringList{QString()} << QString() << std::optional<QString>();
}

void TestContentSearchIndexer::pdfEmbeddedText()
{
    QFETCH(QStringList, pages);
    QFETCH(QString, title);
    QFETCH(std::optional<QString>, text);
    QList<TestDocuments::PdfPage> pdfPages;
    // The second member, the page image, stays empty, so all text in these documents is embedded
    // text. recognisesScannedPdfPages() covers pages with an image.
    for (const QString &page : pages)
        pdfPages.append({page, {}});
    QCOMPARE(extract(file(u"doc.pdf"_s, TestDocuments::pdf(pdfPages, title))), text);
}

void TestContentSearchIndexer::wordConverterFallbacks_data()
{
    QTest::addColumn<QString>("converter");
    QTest::addColumn<std::optional<QString>>("text");
    // This row needs catdoc installed at that path; without it the result would be the metadata,
    // as in the row for the missing converter.
    QTest::newRow("converted") << u"/usr/bin/catdoc"_s << std::optional(u"Old word file"_s);
    QTest::newRow("converter fails: metadata") << u"/bin/false"_s << std::optional(u"https://example.com/old.doc"_s);
    QTest::newRow("converter missing: metadata")
        << u"/nonexistent/catdoc"_s << std::optional(u"https://example.com/old.doc"_s);
    // /bin/true succeeds and prints nothing. That counts as a finished conversion with no text, so
    // the metadata is not used although the file has an origin URL; only a failed or missing
    // converter leads to it.
    QTest::newRow("empty conversion: no entry") << u"/bin/true"_s << std::optional<QString>();
}

void TestContentSearchIndexer::wordConverterFallbacks()
{
    QFETCH(QString, converter);
    QFETCH(std::optional<QString>, text);
    // catdoc prints files that are not Word documents as they are, which is enough to see it ran.
    const QString path = file(u"old.doc"_s, "Old word file");
    // The attribute is set for every row, including those that expect no URL. That way a fallback
    // taken by mistake shows up as a wrong text.
    if (!setOriginURL(path, "https://example.com/old.doc")) QSKIP("extended attributes not supported here");
    ContentSearchIndexer::Tools tools;
    tools.wordConverter = converter;
    const ContentSearchIndexer indexer(tools);
    std::optional<QString> extracted = extract(path, false, indexer);
    // Spaces and line breaks that the converter puts around the text are its own affair, so they
    // are removed before comparing.
    if (extracted) *extracted = extracted->trimmed();
    QCOMPARE(extracted, text);
}

void TestContentSearchIndexer::runawayConverterStopsAtTheByteLimit()
{
    // A converter caught in a loop: the run must stop at the output limit, not fill memory.
    const QString path = file(u"loop.doc"_s, "x");
    const QString converter = file(u"converter.sh"_s, "#!/bin/sh\nwhile :; do echo runaway; done\n");
    // The system starts a script only with the execute permission, and the shell must also be able
    // to read it. Without this the converter would fail to start and the test would see the
    // metadata path instead.
    QVERIFY(QFile::setPermissions(converter, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    ContentSearchIndexer::Tools tools;
    tools.wordConverter = converter;
    const ContentSearchIndexer indexer(tools);
    const std::optional<QString> text = extract(path, false, indexer);
    QVERIFY(text);
    // Each output line is 8 characters with its line break, so 16,000 characters are 2,000 lines.
    // Getting here at all shows that the run was ended from outside, as the script never stops by
    // itself.
    QCOMPARE(text->size(), 16'000);
    QVERIFY(text->startsWith(u"runaway\nrunaway\n"_s));
}

void TestContentSearchIndexer::metadataIsValuesOnly()
{
    // The file's contents never reach the entry for this type; the origin URL is the only text
    // expected. Its brackets go, while the colon, slashes and dots stay, and no attribute name is
    // mixed in. The second file has no origin URL and so gets no entry.
    const QString path = file(u"slides.key"_s, "binary");
    if (!setOriginURL(path, "https://example.com/deck (final).key")) QSKIP("extended attributes not supported here");
    QCOMPARE(extract(path), std::optional(u"https://example.com/deck final.key"_s));
    QCOMPARE(extract(file(u"bare.xls"_s, "binary")), std::optional<QString>());
}

void TestContentSearchIndexer::characterBudget()
{
    // 999 full files and one of 11,000 characters leave 5,000 for the next; then the budget is spent.
    QList<FileRecord> sources;
    const QByteArray full(16'000, 'f');
    // The total is 16,000,000 characters: 999 × 16,000 = 15,984,000, and the 11,000 of partial.txt
    // make 15,995,000. The order of the list matters, since cut.txt must meet the last 5,000; on
    // its own it would be cut at 16,000.
    for (int i = 0; i < 999; ++i)
        sources.append(TestDocuments::recordFor(file(u"full%1.txt"_s.arg(i), full)));
    sources.append(TestDocuments::recordFor(file(u"partial.txt"_s, QByteArray(11'000, 'p'))));
    const QString cut = file(u"cut.txt"_s, QByteArray(20'000, 'c'));
    const QString dropped = file(u"dropped.txt"_s, "never read");
    sources.append(TestDocuments::recordFor(cut));
    sources.append(TestDocuments::recordFor(dropped));

    const ContentSearchIndex index = ContentSearchIndexer().index(sources, {});
    // 999 full files, the partial one and the cut one. The dropped file must be absent, not
    // present with an empty text.
    QCOMPARE(index.size(), 1001);
    QCOMPARE(index.value(QUrl::fromLocalFile(cut)), QString(5'000, u'c'));
    QVERIFY(!index.contains(QUrl::fromLocalFile(dropped)));
}

void TestContentSearchIndexer::stopsWhenCancelled()
{
    // The token is cancelled before the run begins, so even a single small file that would
    // otherwise be indexed leaves no entry.
    const zavik::CancellationToken cancel;
    cancel.cancel();
    const QString path = file(u"a.txt"_s, "text");
    QVERIFY(ContentSearchIndexer().index({TestDocuments::recordFor(path)}, {}, cancel).isEmpty());
}

void TestContentSearchIndexer::recognitionLanguages_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<std::optional<QStringList>>("supported");
    QTest::addColumn<std::optional<QStringList>>("languages");
    const QStringList installed{u"en-US"_s, u"zh-Hans"_s};
    // The German locale is not installed and drops out. What remains follows the indexer's own
    // order of candidates, not the order of the installed list, which starts with en-US.
    QTest::newRow("candidate order") << u"de_DE"_s << std::optional(installed)
                                     << std::optional(QStringList{u"zh-Hans"_s, u"en-US"_s});
    QTest::newRow("locale first, no repeat")
        << u"en-US"_s << std::optional(installed) << std::optional(QStringList{u"en-US"_s, u"zh-Hans"_s});
    // Names are compared letter by letter: en_US does not match en-US and so does not move English
    // to the front.
    QTest::newRow("underscore spelling not reported")
        << u"en_US"_s << std::optional(installed) << std::optional(QStringList{u"zh-Hans"_s, u"en-US"_s});
    // Here and in the next row the answer is nullopt, not an empty list: it means that no choice
    // is made and the recogniser's default applies.
    QTest::newRow("none supported: default")
        << u"en_US"_s << std::optional(QStringList{u"xx"_s}) << std::optional<QStringList>();
    QTest::newRow("query failed: default")
        << u"en_US"_s << std::optional<QStringList>() << std::optional<QStringList>();
}

void TestContentSearchIndexer::recognitionLanguages()
{
    QFETCH(QString, locale);
    QFETCH(std::optional<QStringList>, supported);
    QFETCH(std::optional<QStringList>, languages);
    QCOMPARE(ContentSearchIndexer::recognitionLanguages(locale, supported), languages);
}

void TestContentSearchIndexer::recognisesImageText()
{
    const QString path = m_dir->filePath(u"sign.png"_s);
    QVERIFY(TestDocuments::textImage(u"INVOICE 2024"_s).save(path));
    const std::optional<QString> text = extract(path, true);
    QVERIFY(text);
    // Only one word is looked for, since recognition may differ in spacing or in the other
    // characters. On failure the whole recognised text is printed.
    QVERIFY2(text->contains(u"INVOICE"), qPrintable(*text));
}

void TestContentSearchIndexer::recognisesScannedPdfPages()
{
    const QByteArray bytes =
        TestDocuments::pdf({{u"Scan 7"_s, TestDocuments::textImage(u"PAID IN FULL"_s, 1200, 200)}});
    const QString path = file(u"scan.pdf"_s, bytes);
    // The same file is indexed twice and only the flag differs. Without recognition the embedded
    // text stands alone; with it the recognised text follows after a space, so neither replaces
    // the other.
    QCOMPARE(extract(path, false), std::optional(u"Scan 7"_s));
    const std::optional<QString> text = extract(path, true);
    QVERIFY(text);
    QVERIFY2(text->startsWith(u"Scan 7 "_s) && text->contains(u"PAID IN FULL"), qPrintable(*text));
}

void TestContentSearchIndexer::recognitionEndsAtItsTimeLimit_data()
{
    QTest::addColumn<int>("stillReadings");
    QTest::addColumn<bool>("recognised");
    // The reading number minus the largest int is never positive, so this clock stays at zero and
    // no limit can pass.
    QTest::newRow("within the limit") << std::numeric_limits<int>::max() << true;
    // The limit is set on the first reading; it has passed when the recogniser first asks.
    QTest::newRow("limit passes while recognising") << 1 << false;
}

void TestContentSearchIndexer::recognitionEndsAtItsTimeLimit()
{
    QFETCH(int, stillReadings);
    QFETCH(bool, recognised);
    const QString path = m_dir->filePath(u"sign.png"_s);
    QVERIFY(TestDocuments::textImage(u"INVOICE 2024 PAID"_s).save(path));
    const std::optional<QString> text = extract(path, true, indexerWithClock(clockMovingAfter(stillReadings)));
    // No entry and an entry without the word both count as not recognised, so the test does not
    // depend on which of them a passed limit produces.
    QCOMPARE(text.has_value() && text->contains(u"INVOICE"), recognised);
}

void TestContentSearchIndexer::pdfStopsBetweenPagesAtItsTimeLimit_data()
{
    QTest::addColumn<int>("stillReadings");
    QTest::addColumn<std::optional<QString>>("text");
    // The row below depends on how many times the clock is read: readings 1 and 2 give 0 h and
    // reading 3 gives 1 h. One more reading before the first page would make the limit pass too
    // early and change the expected text.
    QTest::newRow("within the limit") << std::numeric_limits<int>::max()
                                      << std::optional(u"Alpha one Bravo two Charlie three"_s);
    // Set on the first reading, still ahead before the first page, passed before the second.
    QTest::newRow("limit passes after the first page") << 2 << std::optional(u"Alpha one"_s);
}

void TestContentSearchIndexer::pdfStopsBetweenPagesAtItsTimeLimit()
{
    QFETCH(int, stillReadings);
    QFETCH(std::optional<QString>, text);
    const QString path =
        file(u"pages.pdf"_s, TestDocuments::pdf({{u"Alpha one"_s, {}}, {u"Bravo two"_s, {}}, {u"Charlie three"_s, {}}}));
    // Recognition is off, so the limit also holds for reading embedded text. Pages read before it
    // passed are kept, and the entry is then a partial text.
    QCOMPARE(extract(path, false, indexerWithClock(clockMovingAfter(stillReadings))), text);
}

// Q_OBJECT is used inside a .cpp file, so the generated .moc has to be included here, after the
// class is complete.
QTEST_MAIN(TestContentSearchIndexer)
#include "tst_content_search_indexer.moc"
