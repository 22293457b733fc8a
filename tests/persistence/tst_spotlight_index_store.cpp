#include "persistence/spotlight_index_store.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

SearchableItem item(const QString &name, const QString &domain = u"cc.vessam.zavik.file-index"_s)
{
    SearchableItem item;
    item.identifier = u"file:///home/u/"_s + name;
    item.domainIdentifier = domain;
    item.contentType = u"text/plain"_s;
    item.title = name;
    item.contentDescription = u"文档 · /home/u"_s;
    item.keywords = {u"文档"_s, u"txt"_s, u"u"_s};
    item.contentURL = QUrl(item.identifier);
    item.contentModificationDate = QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc());
    item.fileSize = 42;
    return item;
}

} // namespace

class TestSpotlightIndexStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void writesFindsReplacesAndDeletes();
    void filesAreOwnerOnly();

private:
    // Identifiers found by a full-text query, read through a second connection like any other reader.
    QStringList matching(const QString &query);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SpotlightIndexStore> m_store;
};

void TestSpotlightIndexStore::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    auto store = SpotlightIndexStore::open(m_dir->filePath(u"SpotlightIndex"_s));
    QVERIFY(store);
    m_store = std::move(*store);
}

QStringList TestSpotlightIndexStore::matching(const QString &query)
{
    auto db = SqliteConnection::open(m_dir->filePath(u"SpotlightIndex/index.sqlite"_s));
    if (!db) return {u"cannot open"_s};
    auto rows = (*db)->fetchAll(u"SELECT items.identifier FROM item_text JOIN items ON items.rowid = item_text.rowid "
                                "WHERE item_text MATCH ? ORDER BY items.identifier"_s,
                                {query});
    if (!rows) return {rows.error().description()};
    QStringList identifiers;
    for (const SqlRow &row : *rows)
        identifiers.append(row.value(u"identifier"_s).toText().value_or(QString()));
    return identifiers;
}

void TestSpotlightIndexStore::writesFindsReplacesAndDeletes()
{
    SearchableItem invoice = item(u"invoice-march.pdf"_s);
    invoice.contentDescription = u"文档 · /home/u · 发票金额 total due"_s;
    QVERIFY(m_store->indexItems({invoice, item(u"notes.txt"_s), item(u"other.txt"_s, u"other.domain"_s)}));
    QCOMPARE(matching(u"invoice"_s), QStringList{invoice.identifier});
    QCOMPARE(matching(u"发票金"_s), QStringList{invoice.identifier});
    QCOMPARE(matching(u"txt"_s).size(), 3);
    auto db = SqliteConnection::open(m_dir->filePath(u"SpotlightIndex/index.sqlite"_s));
    QVERIFY(db);
    const auto row = (*db)->fetchOne(u"SELECT * FROM items WHERE identifier = ?"_s, {u"file:///home/u/notes.txt"_s});
    QVERIFY(row && *row);
    const SqlRow &stored = **row;
    QCOMPARE(stored.value(u"domainIdentifier"_s).toText(), std::optional(u"cc.vessam.zavik.file-index"_s));
    QCOMPARE(stored.value(u"contentType"_s).toText(), std::optional(u"text/plain"_s));
    QCOMPARE(stored.value(u"keywords"_s).toText(), std::optional(u"文档\ntxt\nu"_s));
    QCOMPARE(stored.value(u"contentURL"_s).toText(), std::optional(u"file:///home/u/notes.txt"_s));
    QCOMPARE(stored.value(u"contentModificationDate"_s).toDate(), std::optional(item(u"x"_s).contentModificationDate));
    QCOMPARE(stored.value(u"fileSize"_s).toInteger(), std::optional(qint64(42)));

    // Writing an existing identifier replaces the item and its searchable text.
    invoice.contentDescription = u"文档 · /home/u · paid"_s;
    QVERIFY(m_store->indexItems({invoice}));
    QVERIFY(matching(u"total"_s).isEmpty());
    QCOMPARE(matching(u"paid"_s), QStringList{invoice.identifier});

    QVERIFY(m_store->deleteItems(QStringList{invoice.identifier, u"file:///never/indexed"_s}));
    QVERIFY(matching(u"paid"_s).isEmpty());
    QCOMPARE(matching(u"txt"_s).size(), 2);

    QVERIFY(m_store->deleteItems(u"cc.vessam.zavik.file-index"_s));
    QCOMPARE(matching(u"txt"_s), QStringList{u"file:///home/u/other.txt"_s});
}

void TestSpotlightIndexStore::filesAreOwnerOnly()
{
    const QFileInfo database(m_dir->filePath(u"SpotlightIndex/index.sqlite"_s));
    QVERIFY(database.exists());
    QCOMPARE(database.permissions() & ~(QFile::ReadUser | QFile::WriteUser), QFile::ReadOwner | QFile::WriteOwner);
    QCOMPARE(QFileInfo(m_dir->filePath(u"SpotlightIndex"_s)).permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
}

QTEST_GUILESS_MAIN(TestSpotlightIndexStore)
#include "tst_spotlight_index_store.moc"
