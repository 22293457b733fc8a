#include "platform/text_recognizer.h"

#include <QFile>

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <omp.h>

#include <array>
#include <mutex>
#include <string>
#include <utility>

namespace zavik {

namespace {

constexpr std::array<std::pair<const char *, const char *>, 9> languageCodes{{
    {"en-US", "eng"},
    {"zh-Hans", "chi_sim"},
    {"zh-Hant", "chi_tra"},
    {"ja-JP", "jpn"},
    {"ko-KR", "kor"},
    {"fr-FR", "fra"},
    {"de-DE", "deu"},
    {"it-IT", "ita"},
    {"es-ES", "spa"},
}};

void silenceLeptonica()
{
    static std::once_flag once;
    std::call_once(once, [] { setMsgSeverity(L_SEVERITY_NONE); });
}

bool shouldCancel(void *token, int)
{
    return static_cast<const CancellationToken *>(token)->isCancelled();
}

struct PixDeleter {
    void operator()(PIX *pix) const { pixDestroy(&pix); }
};
using PixPointer = std::unique_ptr<PIX, PixDeleter>;

} // namespace

TextRecognizer::TextRecognizer(std::chrono::milliseconds timeLimit) : m_timeLimit(timeLimit) {}

TextRecognizer::~TextRecognizer()
{
    if (m_api) m_api->End();
}

std::optional<QStringList> TextRecognizer::supportedLanguages()
{
    // Installed trained data does not change while we run; asking costs a start of the engine.
    static const std::optional<QStringList> supported = []() -> std::optional<QStringList> {
        tesseract::TessBaseAPI probe;
        if (probe.Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY) != 0) return std::nullopt;
        std::vector<std::string> installed;
        probe.GetAvailableLanguagesAsVector(&installed);
        probe.End();
        QStringList identifiers;
        for (const auto &[identifier, code] : languageCodes)
            if (std::find(installed.begin(), installed.end(), code) != installed.end())
                identifiers.append(QString::fromLatin1(identifier));
        return identifiers;
    }();
    return supported;
}

void TextRecognizer::setLanguages(const QStringList &identifiers)
{
    m_languages = identifiers;
}

bool TextRecognizer::ensureStarted()
{
    if (m_api) return true;
    // tesseract's OpenMP teams spin-wait for each other, which makes a page take many times longer
    // than on one thread (seconds become tens of seconds). Extraction runs one file at a time in the
    // background anyway, so tesseract's parallel regions are kept to one thread.
    static std::once_flag singleThreaded;
    std::call_once(singleThreaded, [] { omp_set_max_active_levels(0); });
    if (m_startFailed) return false;
    QStringList codes;
    for (const QString &identifier : m_languages)
        for (const auto &[name, code] : languageCodes)
            if (identifier == QLatin1String(name)) codes.append(QString::fromLatin1(code));
    const QByteArray language = codes.isEmpty() ? QByteArray("eng") : codes.join(u'+').toLatin1();
    auto api = std::make_unique<tesseract::TessBaseAPI>();
    if (api->Init(nullptr, language.constData(), tesseract::OEM_LSTM_ONLY) != 0) {
        m_startFailed = true;
        return false;
    }
    api->SetVariable("debug_file", "/dev/null");
    m_api = std::move(api);
    return true;
}

std::optional<QString> TextRecognizer::recognize(const GrayRaster &raster, const zavik::CancellationToken &cancel)
{
    if (cancel.isCancelled() || raster.isEmpty() || !ensureStarted()) return std::nullopt;
    m_api->SetImage(reinterpret_cast<const unsigned char *>(raster.pixels.constData()), raster.width, raster.height, 1,
                    raster.width);
    m_api->SetSourceResolution(raster.resolution > 0 ? raster.resolution : 96);

    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &shouldCancel;
    monitor.cancel_this = const_cast<CancellationToken *>(&cancel);
    monitor.set_deadline_msecs(static_cast<int32_t>(m_timeLimit.count()));
    const int status = m_api->Recognize(&monitor);
    if (status != 0 || cancel.isCancelled() || monitor.deadline_exceeded()) {
        m_api->Clear();
        return std::nullopt;
    }

    QStringList lines;
    std::unique_ptr<tesseract::ResultIterator> iterator(m_api->GetIterator());
    if (iterator) {
        do {
            std::unique_ptr<char[]> line(iterator->GetUTF8Text(tesseract::RIL_TEXTLINE));
            if (!line) continue;
            const QString text = QString::fromUtf8(line.get()).trimmed();
            if (!text.isEmpty()) lines.append(text);
        } while (iterator->Next(tesseract::RIL_TEXTLINE));
    }
    m_api->Clear();
    const QString joined = lines.join(u' ').trimmed();
    if (joined.isEmpty()) return std::nullopt;
    return joined;
}

std::optional<GrayRaster> loadGrayRaster(const QString &path, qint64 maximumPixels)
{
    silenceLeptonica();
    const QByteArray name = QFile::encodeName(path);
    l_int32 format = 0, width = 0, height = 0, bitsPerSample = 0, samplesPerPixel = 0, hasColormap = 0;
    // The header tells the decoded size, so a small file that decodes to gigabytes is refused unread.
    if (pixReadHeader(name.constData(), &format, &width, &height, &bitsPerSample, &samplesPerPixel, &hasColormap) != 0)
        return std::nullopt;
    if (width <= 0 || height <= 0 || qint64(width) * height > maximumPixels) return std::nullopt;
    PixPointer pix(pixRead(name.constData()));
    if (!pix) return std::nullopt;
    if (pixGetDepth(pix.get()) == 32 && pixGetSpp(pix.get()) == 4)
        pix.reset(pixAlphaBlendUniform(pix.get(), 0xffffff00));
    if (!pix) return std::nullopt;
    PixPointer gray(pixConvertTo8(pix.get(), 0));
    if (!gray) return std::nullopt;
    GrayRaster raster;
    raster.width = static_cast<int>(pixGetWidth(gray.get()));
    raster.height = static_cast<int>(pixGetHeight(gray.get()));
    raster.resolution = pixGetXRes(gray.get());
    raster.pixels.resize(qsizetype(raster.width) * raster.height);
    const l_uint32 *data = pixGetData(gray.get());
    const l_int32 wordsPerLine = pixGetWpl(gray.get());
    for (int y = 0; y < raster.height; ++y) {
        const l_uint32 *line = data + qsizetype(y) * wordsPerLine;
        char *target = raster.pixels.data() + qsizetype(y) * raster.width;
        for (int x = 0; x < raster.width; ++x)
            target[x] = static_cast<char>(GET_DATA_BYTE(line, x));
    }
    return raster;
}

} // namespace zavik
