/*
 * Builds the version label, testing the short version first, so that a build number without one
 * still gives the translated unknown text; the running build's label goes through the same rules.
 */
#include "ui/shell/app_version_text.h"

#include "model/zavik_localizer.h"
#include "updates/build_info.h"

QString appVersionText(const QString &shortVersion, const QString &build, ZavikLanguage language)
{
    if (shortVersion.isEmpty()) return ZavikLocalizer::phrase(QStringLiteral("未知"), language);
    if (build.isEmpty()) return QLatin1Char('v') + shortVersion;
    return QStringLiteral("v%1 (%2)").arg(shortVersion, build);
}

QString currentAppVersionText(ZavikLanguage language)
{
    return appVersionText(QString::fromUtf8(zavik::buildInfo::shortVersion),
                          QString::fromUtf8(zavik::buildInfo::buildNumber), language);
}
