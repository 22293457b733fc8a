// Extraction from structured documents: PDFs, images, Office packages, rich text and word-processor files.

#include "scanning/content_search_indexer.h"

#include "platform/grapheme_text.h"
#include "platform/html_text.h"
#include "platform/pdf_document.h"
#include "platform/text_decoding.h"
#include "platform/text_recognizer.h"
#include "platform/zip_package.h"

#include <QFile>
#include <QLocale>

using namespace zavik;
using namespace Qt::StringLiterals;

namespace {

// Trims each part before testing it, so a blank part leaves no stray separator: {"", " abc "}
// gives "abc", not " abc".
QString joinedNonEmpty(const QStringList &parts)
{
    QStringList kept;
    for (const QString &part : parts)
        if (const QString trimmed = part.trimmed(); !trimmed.isEmpty()) kept.append(trimmed);
    return kept.join(u' ').trimmed();
}

// The order of `patterns` is the reading order. Once enough text is gathered the later ones are
// skipped, so document properties and main text come before notes and comments.
struct OfficeMembers {
    QString extension;
    QStringList patterns;
};

const QList<OfficeMembers> &officeMemberPatterns()
{
    static const QList<OfficeMembers> patterns{
        {u"docx"_s,
         {u"docProps/core.xml"_s, u"docProps/app.xml"_s, u"word/document.xml"_s, u"word/header*.xml"_s,
          u"word/footer*.xml"_s, u"word/footnotes.xml"_s, u"word/endnotes.xml"_s, u"word/comments*.xml"_s}},
        {u"pptx"_s,
         {u"docProps/core.xml"_s, u"docProps/app.xml"_s, u"ppt/slides/slide*.xml"_s,
          u"ppt/notesSlides/notesSlide*.xml"_s, u"ppt/comments/comment*.xml"_s}},
        {u"xlsx"_s,
         {u"docProps/core.xml"_s, u"docProps/app.xml"_s, u"xl/sharedStrings.xml"_s, u"xl/worksheets/sheet*.xml"_s,
          u"xl/comments*.xml"_s, u"xl/threadedComments/threadedComment*.xml"_s}},
    };
    return patterns;
}

} // namespace

// Tries the cheapest source first: embedded text, then either metadata or recognition, depending
// on `options`. The one deadline starts after the document is opened and covers both page loops,
// so recognition gets only the time that reading the embedded text left over.
std::optional<QString> ContentSearchIndexer::extractPDFText(const QString &path, Options options,
                                                            const zavik::CancellationToken &cancel) const
{
    const auto document = PdfDocument::open(path);
    if (!document) return std::nullopt;
    // A damaged or enormous document could keep poppler busy for minutes; past the limit we stop
    // between pages and keep what was read.
    const Deadline deadline(m_tools.toolTimeLimit, m_tools.clock);
    const QString embedded = embeddedText(*document, cancel, deadline).trimmed();
    // With 40 characters or more the PDF counts as having real text and no page is rendered. With
    // 39, a stamp or page number on a scan for instance, recognition is tried if allowed.
    if (graphemeCount(embedded) >= minimumPDFTextCharactersBeforeOCR) return embedded;
    if (!options.allowsOCR) {
        if (!embedded.isEmpty()) return embedded;
        return extractMetadataText(path, u"pdf"_s);
    }
    // A cancelled or fruitless recognition becomes an empty string here, so short embedded text is
    // still returned.
    const QString recognized = extractScannedPDFText(*document, cancel, deadline).value_or(QString());
    const QString joined = joinedNonEmpty({embedded, recognized});
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

// Gathers page by page and counts graphemes rather than UTF-16 units, keeping the sum in
// `gatheredCount` so that earlier pages are not counted again. On cancellation or a passed
// deadline it returns the pages read so far.
QString ContentSearchIndexer::embeddedText(const PdfDocument &document, const zavik::CancellationToken &cancel,
                                           const Deadline &deadline)
{
    QString gathered;
    qsizetype gatheredCount = 0;
    const int pages = document.pageCount();
    for (int index = 0; index < pages; ++index) {
        if (cancel.isCancelled() || gatheredCount > maximumCharactersPerFile - 1 || deadline.hasPassed()) break;
        const std::optional<QString> text = document.pageText(index);
        // Skipped before the separator is added, so pages without text leave no runs of spaces.
        if (!text || text->isEmpty()) continue;
        if (!gathered.isEmpty()) {
            gathered += u' ';
            ++gatheredCount;
        }
        // The separator is already counted. With 15,990 gathered and a page of 100, the count goes
        // to 15,991, the page gives 9, and the loop ends at exactly 16,000.
        const QString piece = graphemePrefix(*text, maximumCharactersPerFile - gatheredCount);
        gathered += piece;
        gatheredCount += graphemeCount(piece);
    }
    return gathered;
}

// Renders and recognizes the first pages, at most 12, with one recognizer, so its languages are
// set only once. A page that cannot be measured, rendered or recognized is skipped without ending
// the run. A passed deadline keeps the finished pages, unlike a cancellation.
std::optional<QString> ContentSearchIndexer::extractScannedPDFText(const PdfDocument &document,
                                                                   const zavik::CancellationToken &cancel,
                                                                   const Deadline &deadline) const
{
    const int limit = std::min(document.pageCount(), maximumPDFOCRPages);
    if (limit <= 0) return std::nullopt;
    TextRecognizer recognizer(m_tools.recognitionTimeLimit, m_tools.clock);
    configureRecognitionLanguages(recognizer);
    QStringList results;
    for (int index = 0; index < limit; ++index) {
        if (cancel.isCancelled()) return std::nullopt; // a cancelled recognition keeps none of its pages
        if (deadline.hasPassed()) break;
        const std::optional<QSizeF> box = document.mediaBox(index);
        // A zero side must not reach the division below.
        if (!box || box->width() <= 0 || box->height() <= 0) continue;
        // The longer side is held to 1,800 and enlargement to twice the size. A side of 842 would
        // allow 2.14 and gets 2.0; a side of 3,600 gets 0.5.
        const double scale = std::min(maximumRenderedPageSide / std::max(box->width(), box->height()), 2.0);
        const std::optional<GrayRaster> raster = document.renderPage(index, scale);
        if (!raster) continue;
        if (auto text = recognizer.recognize(*raster, cancel, deadline)) results.append(*text);
    }
    // Catches a cancellation that came during the last page, after the check at the top of the
    // loop.
    if (cancel.isCancelled()) return std::nullopt;
    const QString joined = results.join(u' ').trimmed();
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

std::optional<QString> ContentSearchIndexer::extractImageText(const QString &path,
                                                              const zavik::CancellationToken &cancel) const
{
    const std::optional<GrayRaster> raster = loadGrayRaster(path);
    if (!raster) return std::nullopt;
    TextRecognizer recognizer(m_tools.recognitionTimeLimit, m_tools.clock);
    configureRecognitionLanguages(recognizer);
    // No document deadline is passed for a single image; only the recognizer's own time limit
    // applies.
    return recognizer.recognize(*raster, cancel);
}

std::optional<QStringList> ContentSearchIndexer::recognitionLanguages(const QString &localeIdentifier,
                                                                      const std::optional<QStringList> &supported)
{
    if (!supported) return std::nullopt;
    // The locale comes first and may recur in the fixed list, hence the duplicate check below.
    // With "de-DE" as locale and "en-US" and "de-DE" supported, the result is "de-DE", "en-US".
    const QStringList candidates{localeIdentifier, u"zh-Hans"_s, u"zh-Hant"_s, u"en-US"_s, u"ja-JP"_s,
                                 u"ko-KR"_s,       u"fr-FR"_s,   u"de-DE"_s,   u"it-IT"_s, u"es-ES"_s};
    QStringList languages;
    for (const QString &candidate : candidates)
        if (supported->contains(candidate) && !languages.contains(candidate)) languages.append(candidate);
    if (languages.isEmpty()) return std::nullopt;
    return languages;
}

// Leaves the recognizer untouched when no candidate is supported. Both callers run it before their
// first recognition.
void ContentSearchIndexer::configureRecognitionLanguages(TextRecognizer &recognizer)
{
    if (const auto languages = recognitionLanguages(QLocale().name(), TextRecognizer::supportedLanguages()))
        recognizer.setLanguages(*languages);
}

// Reads the members in pattern order and strips their markup. `extension` must match the table
// exactly, in lower case; any other value leaves no patterns and so gives no text.
std::optional<QString> ContentSearchIndexer::extractOfficeText(const QString &path, const QString &extension,
                                                               const zavik::CancellationToken &cancel) const
{
    auto package = ZipPackage::open(path);
    if (!package) return std::nullopt;
    QStringList patterns;
    for (const OfficeMembers &members : officeMemberPatterns())
        if (members.extension == extension) patterns = members.patterns;
    QStringList kept;
    qsizetype gatheredCount = 0;
    for (const QString &pattern : std::as_const(patterns)) {
        // Cancellation skips the remaining patterns but keeps the text already gathered.
        if (cancel.isCancelled() || gatheredCount > maximumCharactersPerFile - 1) continue;
        const auto member = package->readMatching(pattern, maximumToolOutputBytes);
        if (!member) continue;
        // The read stops at 64,000 bytes, which can fall inside a character, so the decoder is
        // told whether the bytes were cut.
        const QString stripped = stripXML(decodeText(member->bytes, member->truncated));
        kept.append(stripped);
        // The sum only decides whether another pattern is read; the last part is kept whole. After
        // 15,000 characters a further part of 3,000 is added in full, giving 18,000 plus the
        // separator.
        gatheredCount += graphemeCount(stripped);
    }
    const QString joined = kept.join(u' ').trimmed();
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

std::optional<QString> ContentSearchIndexer::extractWordProcessorText(const QString &path, const QString &extension,
                                                                      const zavik::CancellationToken &cancel) const
{
    // catdoc is asked for UTF-8, and `-w` turns off its line wrapping, which would otherwise put
    // line breaks inside phrases.
    if (extension == u"doc")
        return runProcess(m_tools.wordConverter, {u"-d"_s, u"utf-8"_s, u"-w"_s, path}, maximumToolOutputBytes, cancel);
    if (extension == u"odt") {
        // An OpenDocument text is a ZIP package too: its body is content.xml, read in memory.
        if (cancel.isCancelled()) return std::nullopt;
        auto package = ZipPackage::open(path);
        if (!package) return std::nullopt;
        const auto member = package->readMatching(u"content.xml"_s, maximumToolOutputBytes);
        if (!member) return std::nullopt;
        return stripXML(decodeText(member->bytes, member->truncated)).trimmed();
    }
    return std::nullopt; // no converter for web archives on this system
}

// Brings both kinds of input to HTML bytes and shares one conversion to plain text. Blank text is
// reported as no text.
std::optional<QString> ContentSearchIndexer::extractAttributedText(const QString &path, const QString &extension,
                                                                   const zavik::CancellationToken &cancel) const
{
    std::optional<QString> text;
    if (extension == u"rtf") {
        // Without `--nopict` unrtf would write embedded pictures out as files.
        const auto html =
            runProcess(m_tools.richTextConverter, {u"--html"_s, u"--nopict"_s, path}, maximumToolOutputBytes, cancel);
        if (html) text = htmlPlainText(html->toUtf8());
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
        // Reads at most 2,097,152 bytes, so a longer file contributes only its beginning.
        text = htmlPlainText(file.read(maximumTextFileSize));
    }
    if (!text) return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty()) return std::nullopt;
    return trimmed;
}
