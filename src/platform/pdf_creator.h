#pragma once

#include <QString>

#include <optional>

namespace zavik {

// The program a PDF names as its maker: the Creator entry of the document information when it is
// present (even empty), else the Producer entry. None when the file cannot be opened as a PDF.
std::optional<QString> pdfCreatorOrProducer(const QString &path);

// Whether the file begins with the "%PDF-" header. Most files named .pdf that fail this are not
// documents at all (cut-short downloads, saved error pages), and the library would spend far longer
// saying so than this read of five bytes.
bool hasPdfHeader(const QString &path);

} // namespace zavik
