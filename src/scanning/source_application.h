#pragma once

#include "platform/pdf_creator.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <unordered_map>

// The program that made a file, from the platform's metadata, a PDF's Creator/Producer entry or the
// naming habits of screenshot tools, in that precedence.
namespace SourceApplication {

// Reads a PDF's Creator or Producer entry; only files that begin like a PDF are handed to it.
using PdfReader = std::function<std::optional<QString>(const QString &path)>;

// Trimmed, first non-empty of the three candidates.
std::optional<QString> sourceApplication(const QString &path, const PdfReader &readPdf = &zavik::pdfCreatorOrProducer);
// Desktop Linux keeps no creator metadata for files, so this candidate is always absent.
std::optional<QString> spotlightCreator(const QString &path);
// `byteSize` gates the lookup.
std::optional<QString> pdfCreator(const QString &path, qint64 byteSize,
                                  const PdfReader &readPdf = &zavik::pdfCreatorOrProducer);
std::optional<QString> filenameSourceHint(const QString &path);

inline constexpr qint64 pdfByteLimit = 20'000'000;

} // namespace SourceApplication

// Lookups remembered per standardized path for the life of the process, valid while the file's
// modification date and size stay the same (an absent answer is remembered too). Thread-safe; the
// lookup itself runs outside the lock.
class SourceApplicationCache {
public:
    using Lookup = std::function<std::optional<QString>(const QString &path)>;

    static constexpr qsizetype capacity = 20'000;
    static constexpr qsizetype trimCount = 10'000;

    // Without `lookup`, `SourceApplication::sourceApplication` with the PDF library.
    explicit SourceApplicationCache(Lookup lookup = {});
    SourceApplicationCache(const SourceApplicationCache &) = delete;
    SourceApplicationCache &operator=(const SourceApplicationCache &) = delete;

    // The one cache of the process.
    static SourceApplicationCache &shared();

    // `path` must be standardized.
    std::optional<QString> cachedSourceApplication(const QString &path, const std::optional<QDateTime> &modifiedAt,
                                                   std::optional<qint64> byteSize);
    qsizetype count() const;

private:
    struct Entry {
        QString identity;
        std::optional<QString> value;
    };

    struct PathHash {
        size_t operator()(const QString &path) const noexcept { return qHash(path); }
    };

    Lookup m_lookup;
    mutable QMutex m_lock;
    std::unordered_map<QString, Entry, PathHash> m_entries;
};
