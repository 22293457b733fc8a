#include "model/navigation_types.h"

#include "model/zavik_localizer.h"

#include <QHash>

AppSection visibleNavigationSection(AppSection section)
{
    switch (section) {
    case AppSection::rules:
    case AppSection::organize:
    case AppSection::history:
        return section;
    default:
        return AppSection::rules;
    }
}

std::optional<AppSection> namedAppSection(const QString &name)
{
    static const QHash<QString, AppSection> caseNames{
        {QStringLiteral("dashboard"), AppSection::dashboard},
        {QStringLiteral("rules"), AppSection::rules},
        {QStringLiteral("organize"), AppSection::organize},
        {QStringLiteral("history"), AppSection::history},
    };
    if (const std::optional<AppSection> section = zavik::caseFromRaw<AppSection>(name)) return section;
    if (caseNames.contains(name)) return caseNames.value(name);
    return std::nullopt;
}

std::optional<AppSection> requestedNavigationSection(const QString &name)
{
    const std::optional<AppSection> section = namedAppSection(name);
    if (!section) return std::nullopt;
    return visibleNavigationSection(*section);
}

QString localizedTitle(ZavikSettingsTab tab, ZavikLanguage language)
{
    switch (tab) {
    case ZavikSettingsTab::general:
        return ZavikLocalizer::text(ZavikLocalizationKey::general, language);
    case ZavikSettingsTab::menuBar:
        return ZavikLocalizer::text(ZavikLocalizationKey::menuBar, language);
    case ZavikSettingsTab::sidebar:
        break;
    }
    return ZavikLocalizer::phrase(QStringLiteral("侧边栏"), language);
}

QString localizedTitle(OperationHistoryFilter filter, ZavikLanguage language)
{
    // The filter keys stand consecutively in the key list, in the filters' order.
    const int position = zavik::casePosition(ZavikLocalizationKey::filterAll) + zavik::casePosition(filter);
    return ZavikLocalizer::text(static_cast<ZavikLocalizationKey>(position), language);
}
