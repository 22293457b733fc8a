#pragma once

#include "persistence/database_queue.h"
#include "persistence/searchable_index.h"

// The desktop search index of the organiser's files: "SpotlightIndex/index.sqlite" in the data
// directory, an items table with a full-text index (FTS5, trigram tokens, so parts of names and
// Chinese text are found too) over title, description and keywords.
class SpotlightIndexStore : public SearchableIndex {
public:
    // Creates `directory` (owner-only), opens or creates "index.sqlite" in it and migrates it.
    static zavik::Persisted<std::unique_ptr<SpotlightIndexStore>> open(const QString &directory);
    // The data directory's "SpotlightIndex" folder.
    static QString defaultDirectory();

    zavik::Persisted<void> indexItems(const QList<SearchableItem> &items) override;
    zavik::Persisted<void> deleteItems(const QStringList &identifiers) override;
    zavik::Persisted<void> deleteItems(const QString &domainIdentifier) override;

    static QString databaseFileName() { return QStringLiteral("index.sqlite"); }
    static QList<zavik::DatabaseMigration> migrations();

private:
    explicit SpotlightIndexStore(std::shared_ptr<zavik::DatabaseQueue> dbQueue) : m_dbQueue(std::move(dbQueue)) {}

    std::shared_ptr<zavik::DatabaseQueue> m_dbQueue;
};
