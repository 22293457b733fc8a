#pragma once

#include "model/case_set.h"

// The language setting: follow the system, or one of the eight interface languages.
enum class ZavikLanguage { system, english, simplifiedChinese, japanese, korean, french, german, italian, spanish };

template <> struct zavik::CaseTable<ZavikLanguage> {
    static constexpr const char *typeName = "ZavikLanguage";
    static constexpr std::array rawValues{"system", "en", "zh-Hans", "ja", "ko", "fr", "de", "it", "es"};
};

// The locale identifier used to format numbers and dates for this setting. For `system` the
// system's first preferred language (asked on every call).
QString localeIdentifier(ZavikLanguage language);
