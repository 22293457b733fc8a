#pragma once

#include <QLocale>
#include <QString>

// A byte count as people read file sizes: decimal multiples (1 KB = 1,000 bytes), in KB, MB or GB only,
// with the locale's digits and separators. Under a kilobyte still reads in KB, so a few freed bytes never
// show as nothing; KB are whole numbers, MB carry one decimal and GB two.
QString formatDecimalByteCount(qint64 bytes, const QLocale &locale = QLocale::system());
