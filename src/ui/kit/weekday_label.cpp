/*
 * Formats short weekday names, taking each locale from a process-wide hash that fills as new
 * identifiers are asked for.
 */
#include "ui/kit/weekday_label.h"

#include <QHash>
#include <QLocale>

namespace {

QHash<QString, QLocale> &weekdayLocales()
{
    static QHash<QString, QLocale> locales;
    return locales;
}

} // namespace

QString abbreviatedWeekday(const QDate &date, ZavikLanguage language)
{
    QHash<QString, QLocale> &locales = weekdayLocales();
    const QString identifier = localeIdentifier(language);
    auto found = locales.constFind(identifier);
    // Insert returns an iterator to the new entry, sparing a second lookup.
    if (found == locales.cend()) found = locales.insert(identifier, QLocale(identifier));
    return found->toString(date, QStringLiteral("ddd"));
}

qsizetype cachedWeekdayLocaleCount()
{
    return weekdayLocales().size();
}
