#pragma once

#include "model/content_search_index.h"
#include "model/file_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// Keeps the content index within its character budget; freshly extracted text wins when it must cut.
namespace ContentSearchBudget {

// The user-perceived characters of index texts, remembered while each text is the very same string (a
// shared copy, not merely an equal one): a full index is millions of characters, and bounding it again
// for every burst of fresh text would walk them all each time.
class GraphemeCountMemo {
public:
    qsizetype count(const QString &text);
    // Forgets every text that nothing but the memo holds any more: its index let go of it. Telling that by
    // the string's own share count spares walking the whole index after every change.
    void forgetReleased();
    qsizetype size() const { return m_counts.size(); }

private:
    // By the text's characters, which the held copy keeps alive: looking a text up costs no more than
    // hashing an address.
    QHash<const QChar *, std::pair<QString, qsizetype>> m_counts;
};

inline constexpr qsizetype totalCharacterLimit = 16'000'000;

// The current index merged with a fresh extraction: entries of files that are gone or removed are
// dropped, every re-indexed file loses its old text (whether or not it yielded new text), fresh text
// is added, and the result is bounded with the fresh entries first.
ContentSearchIndex reconcile(const ContentSearchIndex &index, const QSet<QUrl> &currentFileURLs,
                             const QSet<QUrl> &removedURLs, const QList<FileRecord> &reindexing,
                             const ContentSearchIndex &freshIndex);

// At most `totalCharacterLimit` user-perceived characters: the priority entries first, then the
// others; the entry that crosses the limit is cut and the rest are dropped. With `memo`, counts are
// taken from and remembered in it; its owner prunes it (forgetReleased) when it sets the index it follows.
// Entries are dropped and cut in `index` itself: an index that needs no change comes back as the same
// shared value, and one held nowhere else (moved in) is not copied. With `changed`, it says whether any
// entry was added, cut or dropped.
ContentSearchIndex bounded(ContentSearchIndex index, const ContentSearchIndex &priority,
                           GraphemeCountMemo *memo = nullptr, bool *changed = nullptr);

} // namespace ContentSearchBudget
