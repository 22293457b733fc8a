#include "scanning/content_search_budget.h"

#include "model/standardized_path.h"
#include "platform/grapheme_text.h"

#include <algorithm>

namespace ContentSearchBudget {

qsizetype GraphemeCountMemo::count(const QString &text)
{
    if (const auto found = m_counts.constFind(text.constData());
        found != m_counts.cend() && found->first.isSharedWith(text))
        return found->second;
    const qsizetype counted = zavik::graphemeCount(text);
    m_counts.insert(text.constData(), {text, counted});
    return counted;
}

void GraphemeCountMemo::forgetReleased()
{
    m_counts.removeIf([](const auto &entry) { return entry.value().first.isDetached(); });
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

ContentSearchIndex bounded(ContentSearchIndex index, const ContentSearchIndex &priority, GraphemeCountMemo *memo,
                           bool *changed)
{
    bool didChange = false;
    const auto finished = [&](ContentSearchIndex &&result) {
        if (changed) *changed = didChange;
        return std::move(result);
    };
    // A priority text replaces what the index holds for its file; an empty one replaces nothing.
    for (auto it = priority.cbegin(); it != priority.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        if (const auto held = index.constFind(it.key()); held == index.cend() || *held != it.value()) {
            index.insert(it.key(), it.value());
            didChange = true;
        }
    }
    // A cluster is at least one code unit: within the budget by code units, nothing is cut and no text
    // has to be walked.
    qsizetype units = 0;
    bool hasEmpty = false;
    for (const QString &text : std::as_const(index)) {
        units += text.size();
        hasEmpty = hasEmpty || text.isEmpty();
    }
    if (units <= totalCharacterLimit) {
        // Left alone, the index is still the shared value it came as.
        if (hasEmpty) didChange = index.removeIf([](const auto &entry) { return entry.value().isEmpty(); }) > 0 || didChange;
        return finished(std::move(index));
    }

    // Over the budget: the priority texts count first, then the others in the index's order; the text
    // that crosses the limit is cut and the rest are dropped. All is decided before the index changes, so
    // that the walk follows one order, and an index that does not change is not copied.
    qsizetype remaining = totalCharacterLimit;
    std::optional<std::pair<QUrl, QString>> cut;
    const auto take = [&](const QUrl &key, const QString &text) {
        const qsizetype count = memo ? memo->count(text) : zavik::graphemeCount(text);
        if (count <= remaining) {
            remaining -= count;
        } else {
            cut.emplace(key, zavik::graphemePrefix(text, remaining));
            remaining = 0;
        }
    };
    QSet<QUrl> priorityKeys;           // taken whole or cut
    QSet<const QChar *> priorityTexts; // the index's strings of those keys: most entries are told apart by address
    for (auto it = priority.cbegin(); remaining > 0 && it != priority.cend(); ++it) {
        if (it.value().isEmpty()) continue;
        priorityKeys.insert(it.key());
        priorityTexts.insert(index.value(it.key()).constData());
        take(it.key(), it.value());
    }
    QList<QUrl> dropped;
    for (auto it = index.cbegin(); it != index.cend(); ++it) {
        if (priorityTexts.contains(it.value().constData()) && priorityKeys.contains(it.key())) continue;
        if (remaining <= 0 || it.value().isEmpty())
            dropped.append(it.key());
        else
            take(it.key(), it.value());
    }
    for (const QUrl &key : std::as_const(dropped))
        index.remove(key);
    if (cut) index.insert(cut->first, cut->second);
    didChange = didChange || !dropped.isEmpty() || cut;
    return finished(std::move(index));
}

} // namespace ContentSearchBudget
