#include "model/desktop_screenshot_names.h"

#include "model/zavik_localizer.h"

#include <map>

namespace {

const std::map<ZavikLanguage, QStringList> &namesByLanguage()
{
    // Older names stay beside the desktops' own: files named by an earlier version or another system keep
    // being recognised ("Screen Shot", "屏幕快照", a French name typed without its accent).
    static const std::map<ZavikLanguage, QStringList> names{
        {ZavikLanguage::simplifiedChinese, {QStringLiteral("截屏"), QStringLiteral("截图"), QStringLiteral("屏幕快照")}},
        {ZavikLanguage::english, {QStringLiteral("Screenshot"), QStringLiteral("Screen Shot")}},
        {ZavikLanguage::japanese, {QStringLiteral("スクリーンショット")}},
        {ZavikLanguage::korean, {QStringLiteral("스크린샷")}},
        {ZavikLanguage::french, {QStringLiteral("Capture d\u2019\u00e9cran"), QStringLiteral("Capture d'\u00e9cran"), QStringLiteral("Capture d'ecran")}},
        {ZavikLanguage::german, {QStringLiteral("Bildschirmfoto")}},
        {ZavikLanguage::italian, {QStringLiteral("Schermata")}},
        {ZavikLanguage::spanish, {QStringLiteral("Captura de pantalla")}},
    };
    return names;
}

} // namespace

const QStringList &desktopScreenshotNames(ZavikLanguage language)
{
    return namesByLanguage().at(ZavikLocalizer::resolvedLanguage(language));
}

const QStringList &allDesktopScreenshotNames()
{
    static const QStringList all = [] {
        QStringList names;
        for (const ZavikLanguage language :
             {ZavikLanguage::simplifiedChinese, ZavikLanguage::english, ZavikLanguage::japanese, ZavikLanguage::korean,
              ZavikLanguage::french, ZavikLanguage::german, ZavikLanguage::italian, ZavikLanguage::spanish})
            names += desktopScreenshotNames(language);
        return names;
    }();
    return all;
}
