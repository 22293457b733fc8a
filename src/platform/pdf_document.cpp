#include "platform/pdf_document.h"

#include "platform/poppler_library.h"

#include <QFile>

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <cstring>

namespace zavik {

namespace {

QString toQString(const poppler::ustring &text)
{
    const poppler::byte_array utf8 = text.to_utf8();
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

PdfDocument::PdfDocument(std::unique_ptr<poppler::document> document) : m_document(std::move(document)) {}
PdfDocument::PdfDocument(PdfDocument &&) noexcept = default;
PdfDocument &PdfDocument::operator=(PdfDocument &&) noexcept = default;
PdfDocument::~PdfDocument() = default;

std::optional<PdfDocument> PdfDocument::open(const QString &path)
{
    preparePopplerLibrary();
    std::unique_ptr<poppler::document> document(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!document || document->is_locked()) return std::nullopt;
    return PdfDocument(std::move(document));
}

int PdfDocument::pageCount() const
{
    return m_document->pages();
}

std::optional<QString> PdfDocument::pageText(int index) const
{
    std::unique_ptr<poppler::page> page(m_document->create_page(index));
    if (!page) return std::nullopt;
    QString text = toQString(page->text());
    // poppler closes every page with a line break and a form feed; they are layout, not text.
    while (text.endsWith(u'\f') || text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

std::optional<QSizeF> PdfDocument::mediaBox(int index) const
{
    std::unique_ptr<poppler::page> page(m_document->create_page(index));
    if (!page) return std::nullopt;
    const poppler::rectf box = page->page_rect(poppler::media_box);
    return QSizeF(box.width(), box.height());
}

std::optional<GrayRaster> PdfDocument::renderPage(int index, double scale) const
{
    std::unique_ptr<poppler::page> page(m_document->create_page(index));
    if (!page) return std::nullopt;
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_gray8);
    renderer.set_render_hint(poppler::page_renderer::antialiasing);
    renderer.set_render_hint(poppler::page_renderer::text_antialiasing);
    const double resolution = 72.0 * scale; // one point is 1/72 inch
    const poppler::image image = renderer.render_page(page.get(), resolution, resolution);
    if (!image.is_valid() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    GrayRaster raster;
    raster.width = image.width();
    raster.height = image.height();
    raster.resolution = static_cast<int>(resolution);
    raster.pixels.resize(qsizetype(raster.width) * raster.height);
    for (int row = 0; row < raster.height; ++row)
        std::memcpy(raster.pixels.data() + qsizetype(row) * raster.width,
                    image.const_data() + qsizetype(row) * image.bytes_per_row(), static_cast<size_t>(raster.width));
    return raster;
}

QStringList PdfDocument::infoValues() const
{
    QStringList values;
    for (const poppler::ustring &value :
         {m_document->get_title(), m_document->get_author(), m_document->get_subject(), m_document->get_keywords()}) {
        const QString text = toQString(value);
        if (!text.isEmpty()) values.append(text);
    }
    return values;
}

} // namespace zavik
