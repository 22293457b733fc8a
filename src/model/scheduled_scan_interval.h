#pragma once

// The scheduled-scan preference, stored in the application state as its raw value.

#include "model/case_set.h"
#include "model/observable_cases.h"
#include "model/zavik_language.h"

#include <chrono>
#include <optional>

template <> struct zavik::CaseTable<ScheduledScanInterval> {
    static constexpr const char *typeName = "ScheduledScanInterval";
    static constexpr std::array rawValues{"关闭", "30 分钟", "1 小时"};
};

// The scan timer's period; none when scheduled scans are off.
std::optional<std::chrono::seconds> scanPeriod(ScheduledScanInterval interval);

// The picker's label.
QString localizedTitle(ScheduledScanInterval interval, ZavikLanguage language);
