#include "scanning/content_search_budget.h"

#include "model/standardized_path.h"
#include "platform/grapheme_text.h"

namespace ContentSearchBudget {

ContentSearchIndex reconcile(const ContentSearchIndex &index, const QSet<QUrl> &currentFileURLs,
                             const QSet<QUrl> &removedURLs, const QList<FileRecord> &reindexing,
                             const ContentSearchIndex &freshIndex)
{
    ContentSearchIndex merged;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        const QUrl key = zavik::standardizedFileURL(it.key());
        if (currentFileURLs.contains(key) && !removedURLs.contains(key)) merged.insert(it.key(), it.value());
    }
    for (const FileRecord &file : reindexing)
        merged.remove(zavik::standardizedFileURL(file.url));
    for (auto it = freshIndex.cbegin(); it != freshIndex.cend(); ++it)
        merged.insert(it.key(), it.value());
    return bounded(merged, freshIndex);
}

ContentSearchIndex bounded(const ContentSearchIndex &index, const ContentSearchIndex &priority)
{
    ContentSearchIndex result;
    result.reserve(std::min(index.size(), reservedEntryLimit));
    qsizetype remaining = totalCharacterLimit;
    const auto copy = [&](const ContentSearchIndex &source) {
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            if (remaining <= 0) return;
            if (result.contains(it.key()) || it.value().isEmpty()) continue;
            const qsizetype count = zavik::graphemeCount(it.value());
            if (count <= remaining) {
                result.insert(it.key(), it.value());
                remaining -= count;
            } else {
                result.insert(it.key(), zavik::graphemePrefix(it.value(), remaining));
                remaining = 0;
            }
        }
    };
    copy(priority);
    copy(index);
    return result;
}

} // namespace ContentSearchBudget
