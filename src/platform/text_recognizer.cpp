#include "platform/text_recognizer.h"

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

// What the recogniser asks about between words: the caller's cancellation and the time limits.
struct StopConditions {
    const CancellationToken *cancel = nullptr;
    Deadline own;
    const std::optional<Deadline> *notAfter = nullptr;
    bool timedOut = false;

    bool shouldStop()
    {
        if (cancel->isCancelled()) return true;
        if (own.hasPassed() || (*notAfter && (*notAfter)->hasPassed())) timedOut = true;
        return timedOut;
    }
};

bool shouldCancel(void *conditions, int)
{
    return static_cast<StopConditions *>(conditions)->shouldStop();
}

} // namespace

TextRecognizer::TextRecognizer(std::chrono::milliseconds timeLimit, Deadline::Clock clock)
    : m_timeLimit(timeLimit), m_clock(std::move(clock))
{
}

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

std::optional<QString> TextRecognizer::recognize(const GrayRaster &raster, const zavik::CancellationToken &cancel,
                                                 const std::optional<Deadline> &notAfter)
{
    if (cancel.isCancelled() || raster.isEmpty() || !ensureStarted()) return std::nullopt;
    StopConditions stop{&cancel, Deadline(m_timeLimit, m_clock), &notAfter};
    m_api->SetImage(reinterpret_cast<const unsigned char *>(raster.pixels.constData()), raster.width, raster.height, 1,
                    raster.width);
    m_api->SetSourceResolution(raster.resolution > 0 ? raster.resolution : 96);

    // The recogniser asks before each word, so a page full of text stops at the limit instead of
    // running on for many times as long.
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &shouldCancel;
    monitor.cancel_this = &stop;
    const int status = m_api->Recognize(&monitor);
    if (status != 0 || cancel.isCancelled() || stop.timedOut) {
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

} // namespace zavik
