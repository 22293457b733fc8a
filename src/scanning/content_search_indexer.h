#pragma once

#include "model/file_record.h"
#include "platform/tool_runner.h"
#include "scanning/content_search_budget.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "model/cancellation_token.h"
#include <chrono>
#include <mutex>
#include <optional>

namespace zavik {
class PdfDocument;
class TextRecognizer;
} // namespace zavik

// Turns file contents into plain text for content conditions and search excerpts: at most 16,000
// characters per file and 16,000,000 per run. Plain text is decoded here, PDFs and images go through
// poppler and tesseract, Office packages are read from the ZIP in memory, rich text and Word files
// through converters whose output is read from a pipe with a byte and a time limit. A PDF has the
// converters' time limit too, images a bounded decoded size, and each recognition its own time limit.
class ContentSearchIndexer {
public:
    struct Options {
        bool allowsOCR = false;
    };

    // Converters standing in for the platform's document readers; replaceable in tests.
    struct Tools {
        QString wordConverter = QStringLiteral("/usr/bin/catdoc");
        QString richTextConverter = QStringLiteral("/usr/bin/unrtf");
        // How long one converter run, or the reading of one PDF, may take.
        std::chrono::milliseconds toolTimeLimit = zavik::ToolRunner::defaultTimeLimit;
        zavik::Deadline::Clock clock;
        std::chrono::milliseconds recognitionTimeLimit{60'000}; // for one image or page
    };

    static constexpr qint64 maximumTextFileSize = 2'097'152;
    static constexpr qint64 maximumArchiveFileSize = 20'971'520;
    static constexpr qint64 maximumImageOCRFileSize = 15'728'640;
    static constexpr qint64 maximumPDFOCRFileSize = 52'428'800;
    static constexpr qint64 maximumMetadataFileSize = 52'428'800;
    static constexpr int maximumPDFOCRPages = 12;
    static constexpr int minimumPDFTextCharactersBeforeOCR = 40;
    static constexpr qsizetype maximumCharactersPerFile = 16'000;
    static constexpr qsizetype totalCharacterBudget = 16'000'000;
    static constexpr qint64 maximumToolOutputBytes = 64'000;
    static constexpr double maximumRenderedPageSide = 1'800;

    static const QSet<QString> textExtensions;
    static const QSet<QString> richTextExtensions;
    static const QSet<QString> textutilExtensions;
    static const QSet<QString> officeExtensions;
    static const QSet<QString> metadataFallbackExtensions;
    static const QSet<QString> imageExtensions;

    ContentSearchIndexer();
    explicit ContentSearchIndexer(Tools tools);

    // Text by standardized file URL for the files, in order; files without text are absent. Ends
    // early, with what it has, when `stop` is requested or the budget is spent.
    ContentSearchIndex index(const QList<FileRecord> &files, Options options,
                             const zavik::CancellationToken &cancel = {}) const;

    // Whether the file passes the size gate of its kind.
    static bool isIndexable(const FileRecord &file);

    std::optional<QString> extractText(const FileRecord &file, Options options,
                                       const zavik::CancellationToken &cancel = {}) const;

    static QString stripXML(const QString &xml);
    static std::optional<QString> normalizedMetadataValue(const QString &value);
    // The recognition languages for a locale among the supported ones, in preference order; nothing
    // when the default languages should stay.
    static std::optional<QStringList> recognitionLanguages(const QString &localeIdentifier,
                                                           const std::optional<QStringList> &supported);

private:
    std::optional<QString> extractPDFText(const QString &path, Options options,
                                          const zavik::CancellationToken &cancel) const;
    static QString embeddedText(const zavik::PdfDocument &document, const zavik::CancellationToken &cancel,
                                const zavik::Deadline &deadline);
    std::optional<QString> extractScannedPDFText(const zavik::PdfDocument &document,
                                                 const zavik::CancellationToken &cancel,
                                                 const zavik::Deadline &deadline) const;
    std::optional<QString> extractImageText(const QString &path, const zavik::CancellationToken &cancel) const;
    static void configureRecognitionLanguages(zavik::TextRecognizer &recognizer);
    std::optional<QString> extractOfficeText(const QString &path, const QString &extension,
                                             const zavik::CancellationToken &cancel) const;
    std::optional<QString> extractWordProcessorText(const QString &path, const QString &extension,
                                                    const zavik::CancellationToken &cancel) const;
    std::optional<QString> extractAttributedText(const QString &path, const QString &extension,
                                                 const zavik::CancellationToken &cancel) const;
    std::optional<QString> extractPlainText(const QString &path) const;
    std::optional<QString> extractMetadataText(const QString &path, const QString &extension) const;
    std::optional<QString> runProcess(const QString &executablePath, const QStringList &arguments,
                                      qint64 maximumOutputBytes, const zavik::CancellationToken &cancel) const;

    Tools m_tools;
    mutable std::mutex m_oneExtractionAtATime;
};
