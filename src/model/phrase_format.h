#pragma once

// Filling the %@ / %d placeholders of a translated phrase. Plain placeholders take the arguments in turn;
// a translation that needs another order numbers them by position (%2$d, %1$@). "%%" is a percent sign.
// A plural choice "%{file|files}" picks its first form for a count the language reads as one and its second
// otherwise; the count is the integer argument of the nearest %d before it (or, with none before, after it).
// A phrase without %d counts its text argument the same way (a number the user typed): a whole number
// chooses as a count does, any other text takes the second form. A phrase without placeholders is a label
// shown beside a number ("%{Error|Errores}"): its choices count the first argument, and with no argument
// take their first form.

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zavik {

struct PhrasePlaceholder {
    qsizetype start = 0;  // where the placeholder begins in the text
    qsizetype length = 0; // its characters, "%" included
    int argument = 0;     // 0-based index of the argument it takes
    char16_t kind = u'@'; // u'@' (a text or object) or u'd' (an integer)
    bool isPositional = false;
};

struct PhrasePluralChoice {
    qsizetype start = 0;  // where "%{" begins
    qsizetype length = 0; // up to and with the closing "}"
    int argument = -1;    // 0-based index of the count it follows; -1 when the text has no placeholder
    bool countsText = false; // the count is a %@ argument
    bool labelsCount = false; // the phrase has no placeholder: a label beside the count it is given
    QStringList forms;    // one, other
};

struct PhrasePlaceholders {
    QList<PhrasePlaceholder> placeholders; // in text order
    QList<PhrasePluralChoice> choices;     // in text order
    int unknownCount = 0;                  // "%" followed by anything else: left as written
};

PhrasePlaceholders phrasePlaceholders(const QString &format);

// Whether `count` takes the singular form in the locale's language (French counts 0 as singular too).
bool isSingularCount(qlonglong count, const QLocale &locale);

// Never fails: a placeholder whose argument is missing or unusable, and any unknown "%" form, stay as written;
// surplus arguments are ignored. Integers use the locale's digits without grouping.
QString formatPhrase(const QString &format, const QVariantList &arguments, const QLocale &locale);

} // namespace zavik
