#pragma once

#include "model/zavik_language.h"

#include <QLocale>
#include <QString>

// The megabyte of the size conditions: the rules count in it and every size shown beside them reads in it.
inline constexpr double ruleSizeBytesPerMegabyte = 1'048'576.0;

// The unit names a byte count is written with, smallest first.
struct ByteUnitNames {
    QString kilo;
    QString mega;
    QString giga;
};

// A byte count in KB, MB or GB only, with the locale's digits and separators: KB are whole numbers, MB
// carry one decimal and GB two. The unit is chosen on the rounded figure, so just under a thousand KB
// reads "1.0 MB", not "1,000 KB"; under a kilobyte still reads in KB, so a few bytes never show as nothing.
QString formatByteCount(qint64 bytes, double bytesPerKilobyte, const QLocale &locale, const ByteUnitNames &units);

// A file's size as the size conditions measure it, 1,048,576 bytes to the MB, with the unit names the
// language writes ("Mo" in French): a size shown where a user compares it with a size rule reads in the
// rule's own unit.
QString formatRuleSizeByteCount(qint64 bytes, ZavikLanguage language);
