#include "model/zavik_localizer.h"

// Placeholder until the translation tables land: every phrase is shown as written.

QString localeIdentifier(ZavikLanguage language)
{
    return language == ZavikLanguage::system ? QString() : zavik::rawValue(language);
}

namespace ZavikLocalizer {

QString phrase(const QString &sourcePhrase, ZavikLanguage)
{
    return sourcePhrase;
}

QString phrase(const QString &sourcePhrase, ZavikLanguage, const QVariantList &arguments)
{
    QString result = sourcePhrase;
    for (const QVariant &argument : arguments) {
        const qsizetype at = result.indexOf(QLatin1Char('%'));
        if (at < 0 || at + 1 >= result.size())
            break;
        result.replace(at, 2, argument.toString());
    }
    return result;
}

QString text(ZavikLocalizationKey key, ZavikLanguage)
{
    return zavik::rawValue(key);
}

ZavikLanguage resolvedLanguage(ZavikLanguage language)
{
    return language == ZavikLanguage::system ? ZavikLanguage::english : language;
}

ZavikLanguage language(const QString &)
{
    return ZavikLanguage::english;
}

} // namespace ZavikLocalizer
