#pragma once

#include <QString>

#include <optional>

namespace zavik {

// The program a PDF names as its maker: the Creator entry of the document information when it is
// present (even empty), else the Producer entry. None when the file cannot be opened as a PDF.
std::optional<QString> pdfCreatorOrProducer(const QString &path);

} // namespace zavik
