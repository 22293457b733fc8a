#include "persistence/spotlight_index_store.h"

#include "platform/private_file.h"

#include <QDir>
#include <QStandardPaths>

using namespace zavik;
using namespace Qt::StringLiterals;

QList<DatabaseMigration> SpotlightIndexStore::migrations()
{
    return {{u"create-spotlight-items"_s, [](SqliteConnection &db) -> Persisted<void> {
                 const QStringList statements{
                     u"CREATE TABLE items (\n"
                     "    rowid INTEGER PRIMARY KEY,\n"
                     "    identifier TEXT NOT NULL UNIQUE,\n"
                     "    domainIdentifier TEXT NOT NULL,\n"
                     "    contentType TEXT NOT NULL,\n"
                     "    title TEXT NOT NULL,\n"
                     "    contentDescription TEXT NOT NULL,\n"
                     "    keywords TEXT NOT NULL,\n"
                     "    contentURL TEXT NOT NULL,\n"
                     "    contentModificationDate TEXT,\n"
                     "    fileSize INTEGER NOT NULL\n"
                     ")"_s,
                     u"CREATE INDEX items_by_domain ON items (domainIdentifier)"_s,
                     u"CREATE VIRTUAL TABLE item_text USING fts5(title, contentDescription, keywords, "
                     "content='items', content_rowid='rowid', tokenize='trigram')"_s,
                     u"CREATE TRIGGER items_added AFTER INSERT ON items BEGIN\n"
                     "    INSERT INTO item_text (rowid, title, contentDescription, keywords)\n"
                     "    VALUES (new.rowid, new.title, new.contentDescription, new.keywords);\n"
                     "END"_s,
                     u"CREATE TRIGGER items_removed AFTER DELETE ON items BEGIN\n"
                     "    INSERT INTO item_text (item_text, rowid, title, contentDescription, keywords)\n"
                     "    VALUES ('delete', old.rowid, old.title, old.contentDescription, old.keywords);\n"
                     "END"_s,
                 };
                 for (const QString &statement : statements)
                     if (auto done = db.execute(statement); !done) return done;
                 return {};
             }}};
}

QString SpotlightIndexStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/Zavik/SpotlightIndex"_s;
}

Persisted<std::unique_ptr<SpotlightIndexStore>> SpotlightIndexStore::open(const QString &directory)
{
    if (auto made = PrivateFiles::ensureDirectory(directory); !made)
        return std::unexpected(PersistenceError::fileSystem(made.error().description()));
    auto dbQueue =
        DatabaseQueue::open(QDir(directory).filePath(databaseFileName()), migrations(), u"zavik.spotlight"_s);
    if (!dbQueue) return std::unexpected(dbQueue.error());
    return std::unique_ptr<SpotlightIndexStore>(new SpotlightIndexStore(std::move(*dbQueue)));
}

Persisted<void> SpotlightIndexStore::indexItems(const QList<SearchableItem> &items)
{
    if (items.isEmpty()) return {};
    return m_dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        for (const SearchableItem &item : items) {
            // Delete and insert rather than update, so the text index sees the old text leave.
            if (auto removed = db.execute(u"DELETE FROM items WHERE identifier = ?"_s, {item.identifier}); !removed)
                return removed;
            auto added = db.execute(
                u"INSERT INTO items (identifier, domainIdentifier, contentType, title, "
                "contentDescription, keywords, contentURL, contentModificationDate, fileSize) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                {item.identifier, item.domainIdentifier, item.contentType, item.title, item.contentDescription,
                 item.keywords.join(u'\n'), item.contentURL.toString(QUrl::FullyEncoded),
                 item.contentModificationDate.isValid() ? SqlValue::date(item.contentModificationDate) : SqlValue(),
                 item.fileSize});
            if (!added) return added;
        }
        return {};
    });
}

Persisted<void> SpotlightIndexStore::deleteItems(const QStringList &identifiers)
{
    if (identifiers.isEmpty()) return {};
    return m_dbQueue->write([&](SqliteConnection &db) -> Persisted<void> {
        for (const QString &identifier : identifiers)
            if (auto removed = db.execute(u"DELETE FROM items WHERE identifier = ?"_s, {identifier}); !removed)
                return removed;
        return {};
    });
}

Persisted<void> SpotlightIndexStore::deleteItems(const QString &domainIdentifier)
{
    return m_dbQueue->write([&](SqliteConnection &db) {
        return db.execute(u"DELETE FROM items WHERE domainIdentifier = ?"_s, {domainIdentifier});
    });
}
