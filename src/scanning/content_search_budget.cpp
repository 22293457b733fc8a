#include "scanning/content_search_budget.h"

#include "model/standardized_path.h"
#include "platform/grapheme_text.h"

#include <algorithm>

namespace ContentSearchBudget {

qsizetype GraphemeCountMemo::count(const QUrl &key, const QString &text)
{
    if (const auto found = m_counts.constFind(key); found != m_counts.cend() && found->first.isSharedWith(text))
        return found->second;
    const qsizetype counted = zavik::graphemeCount(text);
    m_counts.insert(key, {text, counted});
    return counted;
}

void GraphemeCountMemo::keepOnly(const ContentSearchIndex &index)
{
    m_counts.removeIf([&index](const auto &entry) {
        const auto held = index.constFind(entry.key());
        return held == index.cend() || !held->isSharedWith(entry.value().first);
    });
}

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

namespace {

// Whether `index` merged with `priority` fits the budget by code units alone: a cluster is at least one code
// unit, so then nothing is cut and no text has to be walked. Reads only sizes.
bool fitsByCodeUnits(const ContentSearchIndex &index, const ContentSearchIndex &priority)
{
    qsizetype units = 0;
    for (const QString &text : index) units += text.size();
    // A priority text replaces the one the index holds for its file.
    for (auto it = priority.cbegin(); it != priority.cend(); ++it)
        if (!it.value().isEmpty()) units += it.value().size() - index.value(it.key()).size();
    return units <= totalCharacterLimit;
}

// Everything that fits, without the budget walk: the priority text wins where both hold one.
ContentSearchIndex mergedWithoutEmptyText(const ContentSearchIndex &index, const ContentSearchIndex &priority)
{
    const auto isSubsumed = [&index](auto it) {
        const auto held = index.constFind(it.key());
        return it.value().isEmpty() || (held != index.cend() && *held == it.value());
    };
    const bool hasEmpty = std::any_of(index.cbegin(), index.cend(), [](const QString &text) { return text.isEmpty(); });
    bool priorityHeld = true;
    for (auto it = priority.cbegin(); priorityHeld && it != priority.cend(); ++it) priorityHeld = isSubsumed(it);
    if (!hasEmpty && priorityHeld) return index; // shared, not copied
    ContentSearchIndex result;
    result.reserve(index.size() + priority.size());
    for (auto it = index.cbegin(); it != index.cend(); ++it)
        if (!it.value().isEmpty()) result.insert(it.key(), it.value());
    for (auto it = priority.cbegin(); it != priority.cend(); ++it)
        if (!it.value().isEmpty()) result.insert(it.key(), it.value());
    return result;
}

} // namespace

ContentSearchIndex bounded(const ContentSearchIndex &index, const ContentSearchIndex &priority,
                           GraphemeCountMemo *memo)
{
    if (fitsByCodeUnits(index, priority)) return mergedWithoutEmptyText(index, priority);
    ContentSearchIndex result;
    result.reserve(std::min(index.size(), reservedEntryLimit));
    qsizetype remaining = totalCharacterLimit;
    const auto copy = [&](const ContentSearchIndex &source) {
        for (auto it = source.cbegin(); it != source.cend(); ++it) {
            if (remaining <= 0) return;
            if (result.contains(it.key()) || it.value().isEmpty()) continue;
            const qsizetype count = memo ? memo->count(it.key(), it.value()) : zavik::graphemeCount(it.value());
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
