/*
 * Chooses the application's font families so that Latin, Chinese, Japanese and Korean text all
 * find an installed face. `follow` applies the choice once and again whenever the store's language
 * changes; each time `families` orders the candidates and `apply` sets them on the application
 * font. What is installed comes in through `Installed`, so the ordering itself does not touch the
 * font database.
 */
#include "ui/kit/script_fonts.h"

#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

#include <algorithm>

namespace ScriptFonts {

namespace {

// Faces per script, best first: the Noto CJK faces carry a bold weight; WenQuanYi is the last resort.
const QStringList japaneseFaces{QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Source Han Sans JP"),
                                QStringLiteral("IPAexGothic"), QStringLiteral("Takao Gothic")};
const QStringList chineseFaces{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Source Han Sans SC"),
                               QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("WenQuanYi Micro Hei")};
const QStringList koreanFaces{QStringLiteral("Noto Sans CJK KR"), QStringLiteral("Source Han Sans KR"),
                              QStringLiteral("NanumGothic"), QStringLiteral("UnDotum")};
const QStringList latinFaces{QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans"),
                             QStringLiteral("Liberation Sans")};

} // namespace

QStringList families(ZavikLanguage language, const Installed &installed)
{
    // The language's own script first, so that shared Han characters take its forms.
    QList<const QStringList *> scripts{&chineseFaces, &japaneseFaces, &koreanFaces};
    const ZavikLanguage resolved = ZavikLocalizer::resolvedLanguage(language);
    const QStringList *own = resolved == ZavikLanguage::japanese ? &japaneseFaces
                             : resolved == ZavikLanguage::korean ? &koreanFaces
                                                                 : &chineseFaces;
    // Compares addresses, not lists: `own` points at one of the three, which moves to the front
    // while the others keep their order.
    scripts.removeOne(own);
    scripts.prepend(own);

    // Bold outranks script: a face without bold comes after all faces that have one. For Korean
    // with only UnDotum (no bold) and Noto Sans CJK SC (bold) installed, the SC face is listed
    // first.
    QStringList withBold, withoutBold;
    for (const QStringList *faces : std::as_const(scripts)) {
        for (const QString &family : *faces) {
            if (!installed.isInstalled(family)) continue;
            (installed.hasBold(family) ? withBold : withoutBold).append(family);
        }
    }
    QStringList result;
    // One Latin face is enough, and it leads the list so that Latin letters come from it rather
    // than from the CJK faces, which have their own.
    for (const QString &family : latinFaces)
        if (installed.isInstalled(family)) {
            result.append(family);
            break;
        }
    return result + withBold + withoutBold;
}

Installed installedHere()
{
    return {[](const QString &family) { return QFontDatabase::hasFamily(family); },
            [](const QString &family) {
                const QStringList styles = QFontDatabase::styles(family);
                return std::ranges::any_of(styles, [&family](const QString &style) {
                    // Semi-bold already counts as bold here.
                    return QFontDatabase::weight(family, style) >= QFont::DemiBold;
                });
            }};
}

void apply(ZavikLanguage language)
{
    const QStringList chosen = families(language, installedHere());
    // With none of the listed faces installed, the application font stays as it was.
    if (chosen.isEmpty()) return;
    // Starts from the current font, so its size and other attributes survive and only the families
    // are replaced.
    QFont font = QGuiApplication::font();
    font.setFamilies(chosen);
    QGuiApplication::setFont(font);
}

void follow(ZavikStore &store)
{
    apply(store.appLanguage());
    // The store is also the context object, so the connection ends with it and the captured
    // reference is not used afterwards.
    QObject::connect(&store, &ZavikStore::appLanguageChanged, &store, [&store] { apply(store.appLanguage()); });
}

} // namespace ScriptFonts
