/*
 * Words the engine's value problems for the editor and converts condition values between their
 * stored and their displayed form. Conversion concerns category names and numbers; other kinds
 * pass through untouched. Display and storage run in opposite directions, so both need the same
 * language for a value to survive the round trip.
 */
#include "ui/editor/rule_value_feedback.h"

#include "engine/engine_text.h"
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"
#include "model/file_category_name.h"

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
    // A name the engine does not know is shown as it stands, so the user can still see and correct
    // it.
    return category ? categoryName(*category, language) : entry;
}

QStringList storedConditionEntries(RuleConditionKind kind, const QStringList &entries, ZavikLanguage language)
{
    if (kind != RuleConditionKind::category) return entries;
    QStringList stored;
    stored.reserve(entries.size());
    for (const QString &entry : entries) {
        const auto category = categoryNamed(entry, language);
        // Entries map one to one and in order; two names of the same category become the same
        // stored name twice.
        stored.append(category ? zavik::rawValue(*category) : entry);
    }
    return stored;
}

QString displayedConditionValue(RuleConditionKind kind, const QString &value, ZavikLanguage language)
{
    if (isNumericKind(kind)) return zavik::engine::shownNumberText(value, language);
    if (kind != RuleConditionKind::category) return value;
    QStringList labels;
    // The text is split and joined again, so the separators shown are ", " whatever the stored
    // value used.
    for (const QString &entry : RuleEngine::conditionValues(kind, value))
        labels.append(conditionEntryLabel(kind, entry, language));
    return labels.join(QStringLiteral(", "));
}

QString storedConditionValue(RuleConditionKind kind, const QString &typed, ZavikLanguage language)
{
    // Category text is not converted here; its entries go through storedConditionEntries, one by
    // one.
    return isNumericKind(kind) ? zavik::engine::storedNumberText(typed, language) : typed;
}
