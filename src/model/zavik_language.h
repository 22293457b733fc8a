#pragma once

#include "model/case_set.h"
#include "model/observable_cases.h"

template <> struct zavik::CaseTable<ZavikLanguage> {
    static constexpr const char *typeName = "ZavikLanguage";
    static constexpr std::array rawValues{"system", "en", "zh-Hans", "ja", "ko", "fr", "de", "it", "es"};
};

// The locale identifier used to format numbers and dates for this setting. For `system` the
// system's first preferred language (asked on every call).
QString localeIdentifier(ZavikLanguage language);
