#pragma once

#include <QLocale>
#include <QString>

// The key under which two rule names count as the same name: surrounding white space and line breaks
// trimmed, letter case and diacritics folded, lower-casing following `locale` (so for a Turkish user "I"
// folds to a dotless "ı"). An empty key names nothing and equals no other name.
QString ruleNameKey(const QString &name, const QLocale &locale = QLocale::system());
