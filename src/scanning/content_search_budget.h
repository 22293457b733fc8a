#pragma once

#include "model/file_record.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

// Extracted text by standardized file URL: what rules test content against and what search excerpts
// come from. Held in memory only.
using ContentSearchIndex = QHash<QUrl, QString>;

// Keeps the content index within its character budget; freshly extracted text wins when it must cut.
namespace ContentSearchBudget {

inline constexpr qsizetype totalCharacterLimit = 16'000'000;
inline constexpr qsizetype reservedEntryLimit = 2'000;

// The current index merged with a fresh extraction: entries of files that are gone or removed are
// dropped, every re-indexed file loses its old text (whether or not it yielded new text), fresh text
// is added, and the result is bounded with the fresh entries first.
ContentSearchIndex reconcile(const ContentSearchIndex &index, const QSet<QUrl> &currentFileURLs,
                             const QSet<QUrl> &removedURLs, const QList<FileRecord> &reindexing,
                             const ContentSearchIndex &freshIndex);

// At most `totalCharacterLimit` user-perceived characters: the priority entries first, then the
// others; the entry that crosses the limit is cut and the rest are dropped.
ContentSearchIndex bounded(const ContentSearchIndex &index, const ContentSearchIndex &priority);

} // namespace ContentSearchBudget
