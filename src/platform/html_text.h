#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zavik {

// The readable text of an HTML document (libxml2's forgiving HTML parser): text nodes in document
// order, block elements and <br> as line breaks, scripts, styles and comments left out, entities
// decoded. Nothing when the bytes cannot be parsed at all.
std::optional<QString> htmlPlainText(const QByteArray &html);

} // namespace zavik
