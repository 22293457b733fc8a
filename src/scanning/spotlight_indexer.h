#pragma once

#include "model/cancellation_token.h"
#include "model/content_search_index.h"
#include "model/file_record.h"
#include "model/zavik_tag.h"
#include "persistence/searchable_index.h"

#include <QHash>
#include <QVariantList>

// Publishes watched files to the desktop search index, one item per file, all in one domain of ours.
struct SpotlightIndexer {
    static constexpr qsizetype batchSize = 500;
    static constexpr qsizetype excerptLimit = 500;
    static inline const QString fileIndexDomain = QStringLiteral("cc.vessam.zavik.file-index");

    QString domainIdentifier = fileIndexDomain;

    // Deletes the items of the removed files, then writes the items of `files` in batches; ends quietly
    // at the first failing call or when cancelled. Nothing is reported to the caller.
    void update(SearchableIndex &index, const QList<FileRecord> &files, const QList<QUrl> &removedURLs,
                const QHash<QUrl, QStringList> &tagNamesByURL, const ContentSearchIndex &contentByURL,
                const zavik::CancellationToken &cancel = {}) const;

    SearchableItem searchableItem(const FileRecord &file, const QStringList &tags,
                                  const std::optional<QString> &indexedContent) const;

    // The excerpt of indexed text: whitespace runs as single spaces, at most 500 characters.
    static QString searchableContentSummary(const QString &text);

    // A source phrase translated for the system's language and filled in with its locale.
    static QString localizedPhraseFormat(const QString &phrase, const QVariantList &arguments);

    // The MIME type registered for an extension, or generic data when there is none.
    static QString contentType(const QString &fileExtension);

    // The identifier of a file's item: its standardized URL as an absolute, percent-encoded string.
    static QString identifier(const QUrl &url);
};
