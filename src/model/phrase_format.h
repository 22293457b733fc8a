#pragma once

// Filling the %@ / %d placeholders of a translated phrase. Plain placeholders take the arguments in turn;
// a translation that needs another order numbers them by position (%2$d, %1$@). "%%" is a percent sign.

#include <QList>
#include <QLocale>
#include <QString>
#include <QVariantList>

namespace zavik {

struct PhrasePlaceholder {
    qsizetype start = 0;  // where the placeholder begins in the text
    qsizetype length = 0; // its characters, "%" included
    int argument = 0;     // 0-based index of the argument it takes
    char16_t kind = u'@'; // u'@' (a text or object) or u'd' (an integer)
    bool isPositional = false;
};

struct PhrasePlaceholders {
    QList<PhrasePlaceholder> placeholders; // in text order
    int unknownCount = 0;                  // "%" followed by anything else: left as written
};

PhrasePlaceholders phrasePlaceholders(const QString &format);

// Never fails: a placeholder whose argument is missing or unusable, and any unknown "%" form, stay as written;
// surplus arguments are ignored. Integers use the locale's digits without grouping.
QString formatPhrase(const QString &format, const QVariantList &arguments, const QLocale &locale);

} // namespace zavik
