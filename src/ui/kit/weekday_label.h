#pragma once

#include "model/zavik_language.h"

#include <QDate>
#include <QString>

// The abbreviated weekday of `date` in the language's locale ("Mon", "Mo."). Charts ask for seven labels at
// every drawing, and making a locale reads its data tables: one locale per identifier is kept for the process.
QString abbreviatedWeekday(const QDate &date, ZavikLanguage language);
// How many locales the labels have kept.
qsizetype cachedWeekdayLocaleCount();
