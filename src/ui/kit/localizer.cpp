/*
 * Hands the views' translation calls on to the localizer and keeps nothing between calls, so the
 * answer depends on the language passed in.
 */
#include "ui/kit/localizer.h"

#include "model/zavik_language.h"
#include "model/zavik_localizer.h"

#include <QLoggingCategory>

QString ZavikLocalizerSingleton::phrase(const QString &sourcePhrase, ZavikLanguage language) const
{
    return ZavikLocalizer::phrase(sourcePhrase, language);
}

QString ZavikLocalizerSingleton::format(const QString &sourcePhrase, ZavikLanguage language,
                                        const QVariantList &arguments) const
{
    return ZavikLocalizer::phrase(sourcePhrase, language, arguments);
}

QString ZavikLocalizerSingleton::text(const QString &key, ZavikLanguage language) const
{
    // The lookup is by the key's name, and a miss returns early because `*found` below needs a
    // value.
    const auto found = zavik::caseFromRaw<ZavikLocalizationKey>(key);
    if (!found) {
        qWarning("No text key named %s", qPrintable(key));
        return key;
    }
    return ZavikLocalizer::text(*found, language);
}

QString ZavikLocalizerSingleton::localeIdentifier(ZavikLanguage language) const
{
    // The leading `::` reaches the free function; without it the name would find this member and
    // call itself.
    return ::localeIdentifier(language);
}
