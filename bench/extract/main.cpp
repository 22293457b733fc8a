// Content extraction throughput over 500 generated documents (text, docx, PDF and a few images),
// against a baseline that only reads the same files' bytes. Prints documents per second and peak memory.

#include "scanning/content_search_indexer.h"

#include "support_documents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Steps through the ten words three at a time from a start set by the seed. Three shares no factor
// with ten, so each word comes up six times in the 60. Seed 0 takes indices 0, 3, 6, 9, 2 and so
// on; seed 1 starts at 7. Seeds ten apart give the same text.
QString paragraph(int seed)
{
    static const QStringList words{u"invoice"_s, u"total"_s,   u"report"_s,   u"quarter"_s, u"发票"_s,
                                   u"金额"_s,    u"meeting"_s, u"schedule"_s, u"budget"_s,  u"summary"_s};
    QStringList out;
    for (int i = 0; i < 60; ++i)
        out.append(words.at((seed * 7 + i * 3) % words.size()));
    return out.join(u' ');
}

// The last digit of the document's number picks its format, so the mix is fixed from run to run.
// `images` is reset here and counts only the PNG files.
QList<FileRecord> makeDocuments(const QString &folder, int &images)
{
    QList<FileRecord> files;
    images = 0;
    for (int i = 0; i < 500; ++i) {
        // Zero-padded to three digits, as in doc007; each case adds its own suffix.
        const QString base = QDir(folder).filePath(u"doc%1"_s.arg(i, 3, 10, QLatin1Char('0')));
        QString path;
        switch (i % 10) {
        case 0:
        case 1:
        case 2:
        case 3: { // plain text of 4 to 40 KiB
            path = base + u".txt"_s;
            TestDocuments::writeFile(path, paragraph(i).repeated(1 + i % 10).toUtf8());
            break;
        }
        case 4: { // markdown in UTF-16
            path = base + u".md"_s;
            const QString text = paragraph(i);
            // The byte order mark for little-endian UTF-16. utf16() yields the host's byte order,
            // so the mark matches on a little-endian machine.
            QByteArray bytes("\xFF\xFE");
            // size() counts 16-bit units, hence two bytes for each.
            bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
            TestDocuments::writeFile(path, bytes);
            break;
        }
        case 5:
        case 6: { // Word packages
            path = base + u".docx"_s;
            TestDocuments::writeZip(path, TestDocuments::docxMembers(paragraph(i).repeated(5), u"Memo %1"_s.arg(i)));
            break;
        }
        case 7:
        case 8: { // PDFs with embedded text, three pages
            path = base + u".pdf"_s;
            // Neighbouring seeds start at different words, so the three pages differ.
            TestDocuments::writeFile(path, TestDocuments::pdf({{paragraph(i).left(80), {}},
                                                               {paragraph(i + 1).left(80), {}},
                                                               {paragraph(i + 2).left(80), {}}}));
            break;
        }
        default: { // one in ten: an image on every fifth round, else HTML
            // True for 9, 59, 109 and so on: 10 of the 500 documents are images and 40 are HTML.
            if (i % 50 == 9) {
                path = base + u".png"_s;
                TestDocuments::textImage(u"RECEIPT %1"_s.arg(i)).save(path);
                ++images;
            } else {
                path = base + u".html"_s;
                TestDocuments::writeFile(path, ("<html><body><p>" + paragraph(i) + "</p></body></html>").toUtf8());
            }
        }
        }
        files.append(TestDocuments::recordFor(path));
    }
    return files;
}

// A high-water mark for the whole process that never falls, so it also covers making the documents
// and the baseline read.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts, to draw the images' text

    QTemporaryDir dir;
    int images = 0;
    const QList<FileRecord> files = makeDocuments(dir.path(), images);

    QElapsedTimer timer;
    timer.start();
    qint64 bytes = 0;
    for (const FileRecord &file : files) {
        QFile f(file.url.toLocalFile());
        if (f.open(QIODevice::ReadOnly)) bytes += f.readAll().size();
    }
    // The lower bound keeps the division below from hitting zero.
    const double baselineSeconds = std::max(timer.nsecsElapsed() / 1e9, 1e-9);

    const ContentSearchIndexer indexer;
    timer.restart();
    const ContentSearchIndex withoutOCR = indexer.index(files, {false});
    const double plainSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    const ContentSearchIndex withOCR = indexer.index(files, {true});
    const double ocrSeconds = timer.nsecsElapsed() / 1e9;

    // All three rates divide by every document, with or without text: 500 documents in 2 s are 250
    // documents/s.
    const double baselineRate = files.size() / baselineSeconds;
    const double plainRate = files.size() / plainSeconds;
    const double ocrRate = files.size() / ocrSeconds;
    std::printf("documents: %lld (%d images), %lld bytes\n", qlonglong(files.size()), images, qlonglong(bytes));
    std::printf("baseline (read bytes only): %.0f documents/s\n", baselineRate);
    std::printf("extraction, recognition off: %.1f documents/s (%lld with text), %.3f of baseline\n", plainRate,
                qlonglong(withoutOCR.size()), plainRate / baselineRate);
    std::printf("extraction, recognition on:  %.1f documents/s (%lld with text), %.3f of baseline\n", ocrRate,
                qlonglong(withOCR.size()), ocrRate / baselineRate);
    std::printf("peak memory: %.1f MB\n", peakMegabytes());
    return 0;
}
