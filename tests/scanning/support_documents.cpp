#include "support_documents.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QPainter>

#include <zip.h>

namespace TestDocuments {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool writeZip(const QString &path, const QList<QPair<QString, QByteArray>> &members)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    QList<QByteArray> kept; // libzip reads the buffers when the archive is closed
    for (const auto &[name, bytes] : members) {
        kept.append(bytes);
        zip_source_t *source = zip_source_buffer(archive, kept.last().constData(), kept.last().size(), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return false;
        }
    }
    return zip_close(archive) == 0;
}

namespace {

QByteArray pdfString(const QString &text)
{
    QByteArray escaped = text.toLatin1();
    escaped.replace("\\", "\\\\").replace("(", "\\(").replace(")", "\\)");
    return "(" + escaped + ")";
}

QByteArray pdfDocument(const QList<PdfPage> &pages, const QByteArray &infoDictionary)
{
    // Objects: 1 catalog, 2 page tree, 3 font, 4 info, then per page: page, contents, image.
    QList<QByteArray> objects(4);
    QByteArray kids;
    for (const PdfPage &page : pages) {
        const int pageNumber = int(objects.size()) + 1;
        const int contentsNumber = pageNumber + 1;
        const int imageNumber = pageNumber + 2;
        kids += QByteArray::number(pageNumber) + " 0 R ";
        QByteArray contents;
        if (!page.text.isEmpty()) contents += "BT /F1 14 Tf 50 740 Td " + pdfString(page.text) + " Tj ET\n";
        QByteArray imageObject = "<< >>";
        if (!page.image.isNull()) {
            const QImage gray = page.image.convertToFormat(QImage::Format_Grayscale8);
            QByteArray pixels;
            for (int y = 0; y < gray.height(); ++y)
                pixels.append(reinterpret_cast<const char *>(gray.constScanLine(y)), gray.width());
            contents += "q " + QByteArray::number(gray.width() / 2) + " 0 0 " + QByteArray::number(gray.height() / 2) +
                        " 50 500 cm /Im1 Do Q\n";
            imageObject = "<< /Type /XObject /Subtype /Image /Width " + QByteArray::number(gray.width()) + " /Height " +
                          QByteArray::number(gray.height()) + " /ColorSpace /DeviceGray /BitsPerComponent 8 /Length " +
                          QByteArray::number(pixels.size()) + " >>\nstream\n" + pixels + "\nendstream";
        }
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> "
                       "/XObject << /Im1 " +
                       QByteArray::number(imageNumber) + " 0 R >> >> /Contents " + QByteArray::number(contentsNumber) +
                       " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(contents.size()) + " >>\nstream\n" + contents +
                       "\nendstream");
        objects.append(imageObject);
    }
    objects[0] = "<< /Type /Catalog /Pages 2 0 R >>";
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";
    objects[2] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    objects[3] = infoDictionary;

    QByteArray out = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets.append(out.size());
        out += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

} // namespace

QByteArray pdf(const QList<PdfPage> &pages, const QString &title)
{
    return pdfDocument(pages, title.isEmpty() ? QByteArray("<< >>") : "<< /Title " + pdfString(title) + " >>");
}

QByteArray pdfWithInfo(const QByteArray &infoEntries)
{
    return pdfDocument({PdfPage{}}, "<< " + infoEntries + " >>");
}

FileRecord recordFor(const QString &path)
{
    const QFileInfo info(path);
    FileRecord record;
    record.url = QUrl::fromLocalFile(path);
    record.name = info.fileName();
    record.fileExtension = info.suffix().toLower();
    record.byteSize = info.size();
    return record;
}

QImage textImage(const QString &text, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(height / 3);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    painter.end();
    return image;
}

QList<QPair<QString, QByteArray>> docxMembers(const QString &bodyXml, const QString &title)
{
    const QByteArray core = "<?xml version=\"1.0\"?><cp:coreProperties xmlns:cp=\"x\" xmlns:dc=\"y\"><dc:title>" +
                            title.toUtf8() + "</dc:title></cp:coreProperties>";
    const QByteArray document = "<?xml version=\"1.0\"?><w:document xmlns:w=\"w\"><w:body><w:p><w:r><w:t>" +
                                bodyXml.toUtf8() + "</w:t></w:r></w:p></w:body></w:document>";
    return {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
            {QStringLiteral("docProps/core.xml"), core},
            {QStringLiteral("word/document.xml"), document},
            {QStringLiteral("word/footer1.xml"), "<w:ftr><w:p><w:r><w:t>Footer one</w:t></w:r></w:p></w:ftr>"}};
}

} // namespace TestDocuments
