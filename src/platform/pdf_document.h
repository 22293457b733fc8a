#pragma once

#include "platform/gray_raster.h"

#include <QSizeF>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace poppler {
class document;
}

namespace zavik {

// A PDF opened through poppler: page text, page size, page rendering and the document's info values.
class PdfDocument {
public:
    static std::optional<PdfDocument> open(const QString &path);

    PdfDocument(PdfDocument &&) noexcept;
    PdfDocument &operator=(PdfDocument &&) noexcept;
    ~PdfDocument();

    int pageCount() const;
    std::optional<QString> pageText(int index) const;
    std::optional<QSizeF> mediaBox(int index) const; // in points
    std::optional<GrayRaster> renderPage(int index, double scale) const;

    // The values of the Title, Author, Subject and Keywords entries that are set, in that order.
    QStringList infoValues() const;

private:
    explicit PdfDocument(std::unique_ptr<poppler::document> document);
    std::unique_ptr<poppler::document> m_document;
};

} // namespace zavik
