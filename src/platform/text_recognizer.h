#pragma once

#include "platform/gray_raster.h"

#include <QString>
#include <QStringList>

#include "model/cancellation_token.h"
#include "platform/deadline.h"

#include <chrono>
#include <memory>
#include <optional>

namespace tesseract {
class TessBaseAPI;
}

namespace zavik {

// Text recognition in rasters through tesseract (LSTM engine, dictionaries on). Languages are named
// with locale identifiers ("en-US", "zh-Hans"); the recogniser maps them to its trained data.
// One instance serves one document: it loads its models on the first recognition and frees them
// when destroyed.
class TextRecognizer {
public:
    static constexpr std::chrono::milliseconds defaultTimeLimit{60'000};

    explicit TextRecognizer(std::chrono::milliseconds timeLimit = defaultTimeLimit, Deadline::Clock clock = {});
    ~TextRecognizer();
    TextRecognizer(const TextRecognizer &) = delete;
    TextRecognizer &operator=(const TextRecognizer &) = delete;

    // The identifiers whose trained data is installed; nothing when the recogniser cannot start.
    static std::optional<QStringList> supportedLanguages();

    // Replaces the default language (English) with these, the first one weighted most.
    void setLanguages(const QStringList &identifiers);

    // Each recognised line in reading order, joined with one space and trimmed; nothing when the
    // recognition fails, finds no text, is cancelled, or runs past the time limit or `notAfter`.
    std::optional<QString> recognize(const GrayRaster &raster, const zavik::CancellationToken &cancel = {},
                                     const std::optional<Deadline> &notAfter = {});

private:
    bool ensureStarted();

    std::chrono::milliseconds m_timeLimit;
    Deadline::Clock m_clock;
    QStringList m_languages;
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    bool m_startFailed = false;
};

} // namespace zavik
