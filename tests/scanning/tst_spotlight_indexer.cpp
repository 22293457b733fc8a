/*
 * Checks how file records are turned into searchable items and in what order those items reach an
 * index. The conversion tests compare the fields of an item built straight from a record. The
 * update tests pass in a RecordingIndex, whose log shows batching, deletes ahead of writes, the
 * stop after a refused call and the effect of cancellation.
 */
#include "scanning/spotlight_indexer.h"

#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// Everything but the name is constant, and URL and folder agree, so expected strings can be
// written out and a test changes only the fields it is about.
FileRecord record(const QString &name)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(u"/home/u/Downloads/"_s + name);
    file.name = name;
    // Section -1 is the text after the last dot: "report.txt" gives "txt". A name without a dot
    // would give the whole name.
    file.fileExtension = name.section(u'.', -1);
    file.category = FileCategory::documents;
    file.byteSize = 1234;
    file.modifiedAt = QDateTime::fromSecsSinceEpoch(1'700'000'000);
    file.folderURL = QUrl::fromLocalFile(u"/home/u/Downloads"_s);
    return file;
}

// Records every call; fails the calls whose number is in `failing` (counting from 1).
class RecordingIndex : public SearchableIndex {
public:
    // Numbers are positions in `calls`, so index calls and deletes share one count.
    QList<int> failing;
    QStringList calls;
    // Identifiers from accepted batches in the order sent; a refused batch adds nothing.
    QStringList written;

    zavik::Persisted<void> indexItems(const QList<SearchableItem> &items) override
    {
        // Logged before the check below, so `calls.size()` is already this call's own number: the
        // first call sees 1.
        calls.append(u"index %1"_s.arg(items.size()));
        if (failing.contains(calls.size())) return std::unexpected(PersistenceError::database(5, u"busy"_s));
        for (const SearchableItem &item : items)
            written.append(item.identifier);
        return {};
    }
    zavik::Persisted<void> deleteItems(const QStringList &identifiers) override
    {
        // One call makes one entry however many identifiers it carries, so the count stays a count
        // of calls.
        calls.append(u"delete "_s + identifiers.join(u' '));
        if (failing.contains(calls.size())) return std::unexpected(PersistenceError::database(5, u"busy"_s));
        return {};
    }
    // Takes a number like the other calls but succeeds even if that number is in `failing`.
    zavik::Persisted<void> deleteItems(const QString &domain) override
    {
        calls.append(u"delete domain "_s + domain);
        return {};
    }
};

} // namespace

class TestSpotlightIndexer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bareItem();
    void fullItem();
    void excerpt_data();
    void excerpt();
    void contentTypes_data();
    void contentTypes();
    void updateSendsBatches();
    void updateStopsAtAFailingBatch();
    void updateWritesNothingAfterAFailedDelete();
    void updateWithNothingToDoCallsNothing();
    void updateStopsWhenCancelled();
};

void TestSpotlightIndexer::bareItem()
{
    const SpotlightIndexer indexer;
    const FileRecord file = record(u"report.txt"_s);
    const SearchableItem item = indexer.searchableItem(file, {}, std::nullopt);
    QCOMPARE(item.identifier, u"file:///home/u/Downloads/report.txt"_s);
    QCOMPARE(item.domainIdentifier, u"cc.vessam.zavik.file-index"_s);
    QCOMPARE(item.title, u"report.txt"_s);
    // Without an application, tags or text the description shrinks to two parts, category label
    // and folder path.
    QCOMPARE(item.contentDescription, u"文档 · /home/u/Downloads"_s);
    QCOMPARE(item.keywords, (QStringList{u"文档"_s, u"txt"_s, u"Downloads"_s}));
    QCOMPARE(item.contentType, u"text/plain"_s);
    QCOMPARE(item.contentURL, file.url);
    QCOMPARE(item.contentModificationDate, file.modifiedAt);
    QCOMPARE(item.fileSize, 1234);
}

void TestSpotlightIndexer::fullItem()
{
    FileRecord file = record(u"a b.pdf"_s);
    // The path reduces to "/home/u/Downloads/a b.pdf". The identifier comes from that reduced
    // form, so different spellings of one path lead to the same index entry.
    file.url = QUrl::fromLocalFile(u"/home/u/Downloads/./x/../a b.pdf"_s);
    file.sourceApplication = u"Firefox"_s;
    file.finderTags = {u"Red"_s, u"Work"_s};
    const SearchableItem item = SpotlightIndexer().searchableItem(file, {u"Invoices"_s, u"Invoices"_s}, u"Total due"_s);
    QCOMPARE(item.identifier, u"file:///home/u/Downloads/a%20b.pdf"_s);
    QCOMPARE(item.contentURL, file.url); // as recorded, not standardized
    // Parts 1 and 2 are only searched for the application and the tags, which leaves the wording
    // around them free.
    const QStringList lines = item.contentDescription.split(u" · "_s);
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines.at(0), u"文档"_s);
    QVERIFY2(lines.at(1).contains(u"Firefox"_s), qPrintable(lines.at(1)));
    QVERIFY2(lines.at(2).contains(u"Red, Work"_s), qPrintable(lines.at(2)));
    QCOMPARE(lines.at(3), u"/home/u/Downloads"_s);
    QCOMPARE(lines.at(4), u"Total due"_s);
    // Fixes the order: category, extension, application, folder name, tags, then the names passed
    // in. The repeated name stays twice, so keywords are not made unique.
    QCOMPARE(item.keywords, (QStringList{u"文档"_s, u"pdf"_s, u"Firefox"_s, u"Downloads"_s, u"Red"_s, u"Work"_s,
                                         u"Invoices"_s, u"Invoices"_s}));
    QCOMPARE(item.contentType, u"application/pdf"_s);
}

void TestSpotlightIndexer::excerpt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary");
    QTest::newRow("runs of whitespace") << u"  one \n\n two\t\u3000three  "_s << u"one two three"_s;
    QTest::newRow("cut at 500") << QString(600, u'x') << QString(500, u'x');
    // Collapsing must come before cutting. The 750 characters shrink to 250 letters and 249
    // spaces, 499 in all, so nothing is cut; cutting first would leave only 167 letters.
    QTest::newRow("500 after collapsing") << u"a  "_s.repeated(250) << u"a "_s.repeated(250).chopped(1);
    // Each "e" with its combining accent is two code units but one visible character. The limit
    // keeps 500 pairs, 1000 units, and splits none.
    QTest::newRow("clusters count once") << u"e\u0301"_s.repeated(501) << u"e\u0301"_s.repeated(500);
    QTest::newRow("only whitespace") << u" \n "_s << QString();
}

void TestSpotlightIndexer::excerpt()
{
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QCOMPARE(SpotlightIndexer::searchableContentSummary(text), summary);
}

void TestSpotlightIndexer::contentTypes_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");
    QTest::newRow("png") << u"png"_s << u"image/png"_s;
    QTest::newRow("docx") << u"docx"_s << u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"_s;
    QTest::newRow("unknown") << u"zzqx"_s << u"application/octet-stream"_s;
    QTest::newRow("none") << QString() << u"application/octet-stream"_s;
}

void TestSpotlightIndexer::contentTypes()
{
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QCOMPARE(SpotlightIndexer::contentType(extension), type);
}

void TestSpotlightIndexer::updateSendsBatches()
{
    QList<FileRecord> files;
    // One more than two full batches of 500, so the last batch holds a single item.
    for (int i = 0; i < 1001; ++i)
        files.append(record(u"f%1.txt"_s.arg(i)));
    const QUrl tagged = files.at(3).url;
    RecordingIndex index;
    SpotlightIndexer().update(index, files, {QUrl(u"file:///gone/./x.txt"_s)}, {{tagged, {u"Work"_s}}},
                              {{tagged, u"body text"_s}});
    QCOMPARE(index.calls, (QStringList{u"delete file:///gone/x.txt"_s, u"index 500"_s, u"index 500"_s, u"index 1"_s}));
    QCOMPARE(index.written.size(), 1001);
}

void TestSpotlightIndexer::updateStopsAtAFailingBatch()
{
    QList<FileRecord> files;
    for (int i = 0; i < 1001; ++i)
        files.append(record(u"f%1.txt"_s.arg(i)));
    RecordingIndex index;
    // The refused second batch is still logged, hence two entries; the third batch is never sent
    // and only the first 500 items count as written.
    index.failing = {2};
    SpotlightIndexer().update(index, files, {}, {}, {});
    QCOMPARE(index.calls, (QStringList{u"index 500"_s, u"index 500"_s}));
    QCOMPARE(index.written.size(), 500);
    QCOMPARE(index.written.last(), SpotlightIndexer::identifier(files.at(499).url));
}

void TestSpotlightIndexer::updateWritesNothingAfterAFailedDelete()
{
    RecordingIndex index;
    // Call 1 is the delete, so its failure has to keep the index call for "a.txt" from happening.
    index.failing = {1};
    SpotlightIndexer().update(index, {record(u"a.txt"_s)}, {QUrl(u"file:///gone.txt"_s)}, {}, {});
    QCOMPARE(index.calls, QStringList{u"delete file:///gone.txt"_s});
    QVERIFY(index.written.isEmpty());
}

void TestSpotlightIndexer::updateWithNothingToDoCallsNothing()
{
    RecordingIndex index;
    SpotlightIndexer().update(index, {}, {}, {}, {});
    QVERIFY(index.calls.isEmpty());
}

void TestSpotlightIndexer::updateStopsWhenCancelled()
{
    RecordingIndex index;
    const CancellationToken cancel;
    // Cancelled before the update starts, so even the delete, which would come first, is left out.
    cancel.cancel();
    SpotlightIndexer().update(index, {record(u"a.txt"_s)}, {QUrl(u"file:///gone.txt"_s)}, {}, {}, cancel);
    QVERIFY(index.calls.isEmpty());
}

QTEST_GUILESS_MAIN(TestSpotlightIndexer)
#include "tst_spotlight_indexer.moc"
