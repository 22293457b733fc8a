#include "scanning/content_search_indexer.h"

#include "model/standardized_path.h"
#include "platform/file_metadata_values.h"
#include "platform/grapheme_text.h"
#include "platform/pdf_document.h"
#include "platform/text_decoding.h"

#include <QFile>
#include <QRegularExpression>

using namespace zavik;
using namespace Qt::StringLiterals;

const QSet<QString> ContentSearchIndexer::textExtensions{u"txt"_s, u"md"_s, u"csv"_s,  u"json"_s, u"xml"_s, u"swift"_s,
                                                         u"js"_s,  u"ts"_s, u"tsx"_s,  u"jsx"_s,  u"py"_s,  u"rb"_s,
                                                         u"go"_s,  u"rs"_s, u"java"_s, u"yaml"_s, u"yml"_s, u"sh"_s,
                                                         u"zsh"_s, u"c"_s,  u"h"_s,    u"cpp"_s,  u"hpp"_s};
const QSet<QString> ContentSearchIndexer::richTextExtensions{u"rtf"_s, u"html"_s, u"htm"_s};
const QSet<QString> ContentSearchIndexer::textutilExtensions{u"doc"_s, u"odt"_s, u"webarchive"_s};
const QSet<QString> ContentSearchIndexer::officeExtensions{u"docx"_s, u"pptx"_s, u"xlsx"_s};
const QSet<QString> ContentSearchIndexer::metadataFallbackExtensions{u"doc"_s,     u"xls"_s, u"ppt"_s,    u"pages"_s,
                                                                     u"numbers"_s, u"key"_s, u"keynote"_s};
const QSet<QString> ContentSearchIndexer::imageExtensions{u"png"_s,  u"jpg"_s, u"jpeg"_s, u"heic"_s,
                                                          u"heif"_s, u"tif"_s, u"tiff"_s, u"bmp"_s};

ContentSearchIndexer::ContentSearchIndexer() : ContentSearchIndexer(Tools{}) {}
ContentSearchIndexer::ContentSearchIndexer(Tools tools) : m_tools(std::move(tools)) {}

bool ContentSearchIndexer::isIndexable(const FileRecord &file)
{
    const QString &extension = file.fileExtension;
    if (imageExtensions.contains(extension)) return file.byteSize <= maximumImageOCRFileSize;
    if (extension == u"pdf") return file.byteSize <= maximumPDFOCRFileSize;
    if (officeExtensions.contains(extension)) return file.byteSize <= maximumArchiveFileSize;
    if (metadataFallbackExtensions.contains(extension)) return file.byteSize <= maximumMetadataFileSize;
    return file.byteSize <= maximumTextFileSize;
}

ContentSearchIndex ContentSearchIndexer::index(const QList<FileRecord> &files, Options options,
                                               const zavik::CancellationToken &cancel) const
{
    const std::lock_guard lock(m_oneExtractionAtATime);
    ContentSearchIndex result;
    qsizetype remaining = totalCharacterBudget;
    for (const FileRecord &file : files) {
        if (!isIndexable(file)) continue;
        if (cancel.isCancelled() || remaining < 1) break;
        const std::optional<QString> text = extractText(file, options, cancel);
        if (!text || text->isEmpty()) continue;
        const QString kept = graphemePrefix(*text, std::min(remaining, maximumCharactersPerFile));
        if (kept.isEmpty()) continue;
        result.insert(zavik::standardizedFileURL(file.url), kept);
        remaining -= graphemeCount(kept);
    }
    return result;
}

std::optional<QString> ContentSearchIndexer::extractText(const FileRecord &file, Options options,
                                                         const zavik::CancellationToken &cancel) const
{
    const QString path = file.url.toLocalFile();
    const QString &extension = file.fileExtension;
    if (path.isEmpty()) return std::nullopt;
    if (extension == u"pdf") return extractPDFText(path, options, cancel);
    if (officeExtensions.contains(extension)) return extractOfficeText(path, extension, cancel);
    if (imageExtensions.contains(extension))
        return options.allowsOCR ? extractImageText(path, cancel) : extractMetadataText(path, extension);
    if (richTextExtensions.contains(extension)) {
        if (auto text = extractAttributedText(path, extension, cancel)) return text;
        return extractPlainText(path);
    }
    if (textutilExtensions.contains(extension)) {
        // A converter that ran and printed nothing means an empty document: no fallback then.
        if (auto text = extractWordProcessorText(path, extension, cancel)) return text;
        return extractMetadataText(path, extension);
    }
    if (metadataFallbackExtensions.contains(extension)) return extractMetadataText(path, extension);
    if (textExtensions.contains(extension)) return extractPlainText(path);
    return std::nullopt;
}

std::optional<QString> ContentSearchIndexer::extractPlainText(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The gate used the size the scan saw; a file that has grown since is read only up to the gate.
    const QByteArray bytes = file.read(maximumTextFileSize);
    if (bytes.isEmpty() && file.error() != QFileDevice::NoError) return std::nullopt;
    return decodeText(bytes, !file.atEnd());
}

QString ContentSearchIndexer::stripXML(const QString &xml)
{
    static const QRegularExpression tag(u"<[^>]+>"_s, QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression whitespace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = xml;
    text.replace(tag, u" "_s);
    text.replace(u"&amp;"_s, u"&"_s);
    text.replace(u"&lt;"_s, u"<"_s);
    text.replace(u"&gt;"_s, u">"_s);
    text.replace(u"&quot;"_s, u"\""_s);
    text.replace(u"&apos;"_s, u"'"_s);
    text.replace(u"&#10;"_s, u"\n"_s);
    text.replace(whitespace, u" "_s);
    return text;
}

std::optional<QString> ContentSearchIndexer::normalizedMetadataValue(const QString &value)
{
    static const QRegularExpression whitespace(u"\\s+"_s, QRegularExpression::UseUnicodePropertiesOption);
    QString text = value.trimmed();
    if (text.isEmpty() || text == u"(null)") return std::nullopt;
    text.remove(u'(');
    text.remove(u')');
    text.remove(u'"');
    text.replace(u',', u' ');
    text.replace(whitespace, u" "_s);
    text = text.trimmed();
    return text;
}

std::optional<QString> ContentSearchIndexer::extractMetadataText(const QString &path, const QString &extension) const
{
    // Values only: attribute names and placeholders for missing attributes are not the file's text.
    QStringList values;
    if (extension == u"pdf")
        if (const auto document = PdfDocument::open(path)) values += document->infoValues();
    values += fileMetadataValues(path, maximumToolOutputBytes);
    QStringList kept;
    for (const QString &value : std::as_const(values))
        if (const auto normalized = normalizedMetadataValue(value); normalized && !normalized->isEmpty())
            kept.append(*normalized);
    if (kept.isEmpty()) return std::nullopt;
    return kept.join(u' ');
}

std::optional<QString> ContentSearchIndexer::runProcess(const QString &executablePath, const QStringList &arguments,
                                                        qint64 maximumOutputBytes,
                                                        const zavik::CancellationToken &cancel) const
{
    const ToolRunner runner(m_tools.toolTimeLimit, m_tools.clock);
    const auto output = runner.run(executablePath, arguments, maximumOutputBytes, cancel);
    if (!output) return std::nullopt;
    return decodeText(output->bytes, output->truncated);
}
