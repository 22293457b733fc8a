#include "model/scan_trigger.h"

#include "model/zavik_localizer.h"

QString titleSourcePhrase(ScanTrigger trigger)
{
    // A scheduled scan is shown as a background re-check; the phrase table has no row for its raw value.
    if (trigger == ScanTrigger::scheduled) return QStringLiteral("后台复查");
    return zavik::rawValue(trigger);
}

QString localizedTitle(ScanTrigger trigger, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(titleSourcePhrase(trigger), language);
}

const QString &zavikBackgroundAutomationStateDidChange()
{
    static const QString name = QStringLiteral("cc.vessam.zavik.backgroundAutomationStateDidChange");
    return name;
}
