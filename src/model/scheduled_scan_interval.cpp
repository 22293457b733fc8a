#include "model/scheduled_scan_interval.h"

#include "model/zavik_localizer.h"

std::optional<std::chrono::seconds> scanPeriod(ScheduledScanInterval interval)
{
    switch (interval) {
    case ScheduledScanInterval::everyThirtyMinutes:
        return std::chrono::seconds(1800);
    case ScheduledScanInterval::hourly:
        return std::chrono::seconds(3600);
    case ScheduledScanInterval::off:
        break;
    }
    return std::nullopt;
}

QString localizedTitle(ScheduledScanInterval interval, ZavikLanguage language)
{
    // The picker keys stand consecutively in the key list, in the intervals' order.
    const int position = zavik::casePosition(ZavikLocalizationKey::scheduledOff) + zavik::casePosition(interval);
    return ZavikLocalizer::text(static_cast<ZavikLocalizationKey>(position), language);
}
