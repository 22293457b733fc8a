#pragma once

// The one way every pattern a rule holds is compiled and run, wherever it is tested: letter, digit,
// space and word classes in the Unicode sense, letter case ignored, and a bound on the work one match
// may take, so a pattern that backtracks without end cannot stall a scan of many names.

#include <QRegularExpression>
#include <QString>

namespace zavik::engine {

enum class PatternMatch { hit, miss, limitReached };

// The compiled form of one pattern value; invalid when the value is no pattern.
QRegularExpression compiledRulePattern(const QString &pattern);

// A match that stops on the work bound is neither a hit nor a miss: it decides nothing.
PatternMatch rulePatternMatch(const QRegularExpression &expression, const QString &subject);

} // namespace zavik::engine
