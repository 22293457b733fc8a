#include "ui/editor/rule_value_feedback.h"

#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"
#include "model/file_category_name.h"

#include <QRegularExpression>

namespace {

bool isPartialNumber(const QString &text)
{
    static const QRegularExpression digitsAndOnePoint(QStringLiteral("^[0-9]*(\\.[0-9]*)?$"));
    return digitsAndOnePoint.match(text).hasMatch();
}

// `typed` is `before` with one run of characters taken out.
bool onlyTakesAway(const QString &before, const QString &typed)
{
    if (typed.size() >= before.size()) return false;
    qsizetype prefix = 0;
    while (prefix < typed.size() && typed.at(prefix) == before.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < typed.size() - prefix &&
           typed.at(typed.size() - 1 - suffix) == before.at(before.size() - 1 - suffix))
        ++suffix;
    return prefix + suffix == typed.size();
}

} // namespace

QString keptNumberInput(const QString &before, const QString &typed)
{
    if (isPartialNumber(typed) || onlyTakesAway(before, typed)) return typed;
    QString pointed = typed;
    pointed.replace(QLatin1Char(','), QLatin1Char('.'));
    return isPartialNumber(pointed) ? pointed : before;
}

QString refusedNumberReason(const QString &typed, ZavikLanguage language)
{
    const bool negative = typed.contains(QLatin1Char('-')) || typed.contains(QChar(0x2212));
    return ruleValueProblemReason(
        {negative ? RuleValueProblem::Kind::negativeNumber : RuleValueProblem::Kind::notANumber, {}}, language);
}

QString conditionValueReason(RuleConditionKind kind, const QString &value, ZavikLanguage language)
{
    const std::optional<RuleValueProblem> problem = conditionValueProblem(kind, value);
    return problem ? ruleValueProblemReason(*problem, language) : QString();
}

QString actionValueReason(RuleActionKind kind, const QString &value, ZavikLanguage language)
{
    const std::optional<RuleValueProblem> problem = actionValueProblem(kind, value);
    return problem ? ruleValueProblemReason(*problem, language) : QString();
}

QString conditionEntryLabel(RuleConditionKind kind, const QString &entry, ZavikLanguage language)
{
    if (kind != RuleConditionKind::category) return entry;
    const auto category = RuleEngine::storedCategory(entry);
    return category ? categoryName(*category, language) : entry;
}

QStringList storedConditionEntries(RuleConditionKind kind, const QStringList &entries, ZavikLanguage language)
{
    if (kind != RuleConditionKind::category) return entries;
    QStringList stored;
    stored.reserve(entries.size());
    for (const QString &entry : entries) {
        const auto category = categoryNamed(entry, language);
        stored.append(category ? zavik::rawValue(*category) : entry);
    }
    return stored;
}

QString displayedConditionValue(RuleConditionKind kind, const QString &value, ZavikLanguage language)
{
    if (kind != RuleConditionKind::category) return value;
    QStringList labels;
    for (const QString &entry : RuleEngine::conditionValues(kind, value))
        labels.append(conditionEntryLabel(kind, entry, language));
    return labels.join(QStringLiteral(", "));
}
