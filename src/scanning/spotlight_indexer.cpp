/*
 * Turns file records into search items and keeps an index in step with them. An update deletes the
 * items of removed files first, then builds and sends the rest batch by batch, ending early on a
 * failed call or a cancellation. Deletes and writes name an item through the same conversion from
 * URL to identifier, which is what lets a delete find an item written earlier. The index, the tags
 * and the extracted text are handed in by the caller for each update.
 */
#include "scanning/spotlight_indexer.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/grapheme_text.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

using namespace zavik;
using namespace Qt::StringLiterals;

void SpotlightIndexer::update(SearchableIndex &index, const QList<FileRecord> &files, const QList<QUrl> &removedURLs,
                              const QHash<QUrl, QStringList> &tagNamesByURL, const ContentSearchIndex &contentByURL,
                              const CancellationToken &cancel) const
{
    if (cancel.isCancelled()) return;
    QStringList removed;
    removed.reserve(removedURLs.size());
    for (const QUrl &url : removedURLs)
        removed.append(identifier(url));
    if (!removed.isEmpty() && !index.deleteItems(removed)) return; // nothing is written after a failed delete
    // With 1,200 files the batches start at 0, 500 and 1000, and mid() clips the last one to 200.
    // Cancellation is looked at between batches, so a batch already begun is still sent.
    for (qsizetype start = 0; start < files.size(); start += batchSize) {
        if (cancel.isCancelled()) return;
        QList<SearchableItem> batch;
        for (const FileRecord &file : files.mid(start, batchSize)) {
            // Both lookups go by the standardized URL: keys in another form would leave the file
            // without its tags and text.
            const QUrl key = standardizedFileURL(file.url);
            const auto content = contentByURL.constFind(key);
            batch.append(searchableItem(file, tagNamesByURL.value(key),
                                        content == contentByURL.cend() ? std::nullopt : std::optional(*content)));
        }
        if (!index.indexItems(batch)) return; // later batches are not sent
    }
}

SearchableItem SpotlightIndexer::searchableItem(const FileRecord &file, const QStringList &tags,
                                                const std::optional<QString> &indexedContent) const
{
    const QString category = rawValue(file.category);
    const QString folderPath = urlPath(file.folderURL);
    QString folderName = QFileInfo(folderPath).fileName();
    if (folderName.isEmpty()) folderName = folderPath; // the root folder names itself

    QStringList description{category};
    if (file.sourceApplication) description.append(localizedPhraseFormat(u"来源应用：%@"_s, {*file.sourceApplication}));
    if (!file.finderTags.isEmpty())
        description.append(localizedPhraseFormat(u"Finder 标签：%@"_s, {file.finderTags.join(u", "_s)}));
    description.append(folderPath);
    if (indexedContent) description.append(searchableContentSummary(*indexedContent));

    QStringList keywords{category, file.fileExtension};
    if (file.sourceApplication) keywords.append(*file.sourceApplication);
    keywords.append(folderName);
    keywords += file.finderTags;
    keywords += tags;

    SearchableItem item;
    // The identifier comes from the standardized URL, while contentURL keeps the URL as recorded.
    item.identifier = identifier(file.url);
    item.domainIdentifier = domainIdentifier;
    item.contentType = contentType(file.fileExtension);
    item.title = file.name;
    item.contentDescription = description.join(u" · "_s);
    item.keywords = keywords;
    item.contentURL = file.url;
    item.contentModificationDate = file.modifiedAt;
    item.fileSize = file.byteSize;
    return item;
}

QString SpotlightIndexer::searchableContentSummary(const QString &text)
{
    // The Unicode option lets \s match spaces such as the ideographic U+3000 too. Skipping empty
    // parts drops blanks at both ends, so "  a\n\n b " becomes "a b" before the limit is applied.
    const QStringList words =
        text.split(QRegularExpression(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption), Qt::SkipEmptyParts);
    return graphemePrefix(words.join(u' '), excerptLimit);
}

QString SpotlightIndexer::localizedPhraseFormat(const QString &phrase, const QVariantList &arguments)
{
    return ZavikLocalizer::phrase(phrase, ZavikLanguage::system, arguments);
}

QString SpotlightIndexer::contentType(const QString &fileExtension)
{
    const QMimeDatabase database;
    if (!fileExtension.isEmpty()) {
        // The made-up name is matched against name patterns only, so no file is opened. Of several
        // matching types the first is taken.
        const QList<QMimeType> types = database.mimeTypesForFileName(u"file."_s + fileExtension);
        if (!types.isEmpty()) return types.first().name();
    }
    return u"application/octet-stream"_s;
}

QString SpotlightIndexer::identifier(const QUrl &url)
{
    return standardizedFileURL(url).toString(QUrl::FullyEncoded);
}
