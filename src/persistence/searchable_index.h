#pragma once

#include "persistence/persistence_error.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

// One item of the desktop search index: a file as search shows it.
struct SearchableItem {
    QString identifier; // unique in the whole index; writing an existing one replaces it
    QString domainIdentifier;
    QString contentType; // a MIME type name
    QString title;
    QString contentDescription;
    QStringList keywords;
    QUrl contentURL;
    QDateTime contentModificationDate;
    qint64 fileSize = 0;

    bool operator==(const SearchableItem &) const = default;
};

// Where searchable items go. Each call is applied whole or not at all.
class SearchableIndex {
public:
    virtual ~SearchableIndex() = default;
    virtual zavik::Persisted<void> indexItems(const QList<SearchableItem> &items) = 0;
    virtual zavik::Persisted<void> deleteItems(const QStringList &identifiers) = 0;
    virtual zavik::Persisted<void> deleteItems(const QString &domainIdentifier) = 0;
};
