/*
 * Decides whether a row accepts a dropped identifier, and returns that identifier or nothing. The
 * condition and action versions differ in which identifiers they admit; both read just the first
 * dropped text and pass it to takes() for the shared checks. The singleton wraps them for QML,
 * turning empty strings into absent values on the way in and a refusal into an empty string on the
 * way out.
 */
#include "ui/editor/drop_rules.h"

#include "ui/editor/rule_pipelines.h"

namespace DropRules {

namespace {

// The checks both rows share once the identifier itself passed: same rule, not the row itself, a host
// that moves.
std::optional<QString> takes(const QString &identifier, const RuleRowDrop &drop, const RuleRowDropTarget &target)
{
    // An empty source rule is refused on its own, since it would otherwise equal a target whose
    // ruleId is empty too.
    if (drop.sourceRuleId.isEmpty() || drop.sourceRuleId != target.ruleId) return std::nullopt;
    if (target.dragIdentifier && *target.dragIdentifier == identifier) return std::nullopt;
    if (!target.hasMoveBefore) return std::nullopt;
    return identifier;
}

std::optional<QString> optionalText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

std::optional<QString> conditionRowTakes(const RuleRowDrop &drop, const RuleRowDropTarget &target,
                                         const std::optional<QString> &acceptedPrefix)
{
    if (drop.texts.isEmpty()) return std::nullopt;
    const QString &identifier = drop.texts.first();
    // No prefix means refuse, not accept everything: an empty prefix would match every text.
    if (!acceptedPrefix || !identifier.startsWith(*acceptedPrefix)) return std::nullopt;
    return takes(identifier, drop, target);
}

std::optional<QString> actionRowTakes(const RuleRowDrop &drop, const RuleRowDropTarget &target)
{
    if (drop.texts.isEmpty()) return std::nullopt;
    const QString &identifier = drop.texts.first();
    // The primary action has one fixed identifier and must match in full; steps are recognized by
    // their prefix.
    if (identifier != RulePipelines::primaryActionIdentifier &&
        !identifier.startsWith(RulePipelines::actionStepIdentifierPrefix))
        return std::nullopt;
    return takes(identifier, drop, target);
}

} // namespace DropRules

QString DropRulesSingleton::conditionRowTakes(const QStringList &texts, const QString &sourceRuleId,
                                              const QString &ruleId, const QString &dragIdentifier,
                                              bool hasMoveBefore, const QString &acceptedPrefix) const
{
    return DropRules::conditionRowTakes({texts, sourceRuleId}, {ruleId, DropRules::optionalText(dragIdentifier), hasMoveBefore},
                                        DropRules::optionalText(acceptedPrefix))
        .value_or(QString());
}

QString DropRulesSingleton::actionRowTakes(const QStringList &texts, const QString &sourceRuleId,
                                           const QString &ruleId, const QString &dragIdentifier,
                                           bool hasMoveBefore) const
{
    return DropRules::actionRowTakes({texts, sourceRuleId}, {ruleId, DropRules::optionalText(dragIdentifier), hasMoveBefore})
        .value_or(QString());
}
