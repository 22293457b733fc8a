#pragma once

// Text forms shared by compilation, matching and the health checks.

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

// The bound a size or day condition compares with: a plain number that is neither negative nor nan. Any
// other value decides nothing: a negative size would hold for every file, a negative age for none.
std::optional<double> conditionNumber(QStringView text);

} // namespace zavik::engine
