#pragma once

#include "model/file_record.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

// Small documents made by the tests themselves.
namespace TestDocuments {

bool writeFile(const QString &path, const QByteArray &bytes);

// A ZIP package holding the members in order, deflated.
bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members);

struct PdfPage {
    QString text; // drawn with a standard font; empty for none
    QImage image; // drawn below the text when not null (stored as 8-bit grey)
};

// A PDF with one page per entry and an optional document title.
QByteArray pdf(const QList<PdfPage> &pages, const QString &title = {});
// A PDF of one empty page whose document information holds `infoEntries`, such as "/Creator (x)".
QByteArray pdfWithInfo(const QByteArray &infoEntries);

// The record a scan gives the file at `path`, as far as content indexing reads it.
FileRecord recordFor(const QString &path);

// Black text on white, large enough to recognise.
QImage textImage(const QString &text, int width = 900, int height = 160);

// A docx package whose body paragraph is `bodyXml` (already escaped).
QList<QPair<QString, QByteArray>> docxMembers(const QString &bodyXml, const QString &title = {});

} // namespace TestDocuments

namespace QTest {
template <> inline char *toString(const std::optional<QString> &text)
{
    return text ? QTest::toString(*text) : qstrdup("(nothing)");
}
} // namespace QTest
