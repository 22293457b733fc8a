#include "engine/rule_pattern.h"

namespace zavik::engine {

namespace {

// About a millisecond of backtracking; a sensible pattern needs a small fraction of it on any file name.
const QString matchBound = QStringLiteral("(*LIMIT_MATCH=100000)");

} // namespace

QRegularExpression compiledRulePattern(const QString &pattern)
{
    // Settings at the very start of a pattern may repeat and the last one counts, so the bound goes after
    // any the pattern begins with; a setting of its own cannot lift it.
    static const QRegularExpression leadingSettings(
        QStringLiteral(R"(^(?:\(\*(?:LIMIT_(?:DEPTH|HEAP|MATCH|RECURSION)=\d+|NOTEMPTY(?:_ATSTART)?|)"
                       R"(NO_(?:AUTO_POSSESS|DOTSTAR_ANCHOR|JIT|START_OPT)|UTF|UCP|CR|LF|CRLF|ANYCRLF|ANY|NUL|)"
                       R"(BSR_(?:ANYCRLF|UNICODE))\))*)"));
    QString bounded = pattern;
    bounded.insert(leadingSettings.match(pattern).capturedEnd(), matchBound);
    QRegularExpression expression(bounded, QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    if (expression.isValid()) expression.optimize();
    return expression;
}

PatternMatch rulePatternMatch(const QRegularExpression &expression, const QString &subject)
{
    const QRegularExpressionMatch match = expression.match(subject);
    if (match.hasMatch()) return PatternMatch::hit;
    // A failed match of a valid expression is the matcher giving up: the bound, or its stack.
    return match.isValid() ? PatternMatch::miss : PatternMatch::limitReached;
}

} // namespace zavik::engine
