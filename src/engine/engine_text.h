#pragma once

// Text forms shared by compilation, matching and the health checks.

#include "model/zavik_language.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zavik::engine {

// Composed and case folded: equal keys mean equal ignoring case and canonical equivalence, and a key
// contains another exactly when the texts do under the same comparison.
QString foldedText(const QString &text);

// A whole value written as a locale-independent floating-point number: optional sign, decimal digits
// with optional fraction and exponent, hexadecimal with "0x" and an optional "p" exponent, or inf,
// infinity and nan in any case. Anything else, including partial parses, gives nothing.
std::optional<double> plainNumber(QStringView text);

// The bound a size or day condition compares with: a plain number that is finite and not negative. Any
// other value decides nothing: a negative size would hold for every file, a negative age for none, and
// nan or infinity is no amount at all.
std::optional<double> conditionNumber(QStringView text);

// A size or day value as the user of `language` writes it and as it is stored. Stored values keep the
// point the engine reads in every language; where the language writes a decimal comma, a typed number
// with one comma is stored with a point and shown with the comma again. Anything else stays as written.
QString storedNumberText(const QString &typed, ZavikLanguage language);
QString shownNumberText(const QString &stored, ZavikLanguage language);
// 1.5 as `language` writes it, for hints on how a fraction is typed.
QString exampleFraction(ZavikLanguage language);

} // namespace zavik::engine
