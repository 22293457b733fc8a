/*
 * Turns rules and exclusions into JSON bytes and back, and reworks decoded rules so that they can
 * live beside existing ones. Reading fails by returning an error value. decode hands the rules
 * over as the package states them: giving them new identifiers with copyForImport and taking away
 * background permission with withoutUnattendedRisk are separate calls, left to the caller. No
 * function here keeps state between calls.
 */
#include "engine/rule_package_codec.h"

#include "engine/action_kind_groups.h"

#include <QJsonDocument>

using namespace zavik;

namespace {

QList<RuleCondition> copyConditions(const QList<RuleCondition> &conditions)
{
    QList<RuleCondition> copies;
    copies.reserve(conditions.size());
    // Taken by value, so the new identifier goes into the copy and the source list stays as it
    // was.
    for (RuleCondition condition : conditions) {
        condition.id = QUuid::createUuid();
        copies.append(std::move(condition));
    }
    return copies;
}

// The shared date reader also takes fractional seconds, which a package must not carry.
std::optional<DecodeError> fractionalExportDate(const QJsonObject &object)
{
    const QJsonValue exportedAt = object.value(QStringLiteral("exportedAt"));
    // A missing date or one that is no string passes here and is left to fromJson.
    // "2024-05-01T10:00:00.5Z" is stopped by its dot.
    if (!exportedAt.isString() || !exportedAt.toString().contains(QLatin1Char('.'))) return std::nullopt;
    DecodeError error = DecodeError::dataCorrupted(QStringLiteral("Expected date string to be ISO8601-formatted."));
    error.record = QStringLiteral("RuleExportPackage");
    error.codingPath = {QStringLiteral("exportedAt")};
    return error;
}

} // namespace

std::optional<RuleImportConflictStrategy> ruleImportConflictStrategy(int raw)
{
    // Checked before the cast, so -1 or 3 gives nothing instead of an enum value without a
    // meaning. The upper bound has to move if a strategy is added.
    if (raw < 0 || raw > 2) return std::nullopt;
    return RuleImportConflictStrategy(raw);
}

namespace RulePackageCodec {

QByteArray encode(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                  const QDateTime &exportedAt)
{
    // The date is cut to seconds because decode refuses a fraction: 12:00:00.750 is written as
    // 12:00:00.
    RuleExportPackage package;
    package.version = 1;
    package.exportedAt = QDateTime::fromSecsSinceEpoch(exportedAt.toSecsSinceEpoch(), Qt::UTC);
    package.rules = rules;
    package.exclusions = exclusions;
    // QJsonObject keeps its keys sorted, so every level is written in key order.
    return QJsonDocument(package.toJson()).toJson(QJsonDocument::Indented);
}

Decoded<RuleExportPackage> decode(const QByteArray &bytes)
{
    auto object = jsonObjectFromBytes(bytes, QStringLiteral("RuleExportPackage"));
    if (!object) return std::unexpected(object.error());
    if (auto error = fractionalExportDate(*object)) return std::unexpected(std::move(*error));
    return RuleExportPackage::fromJson(*object);
}

OrganizationRule copyForImport(const OrganizationRule &rule, bool appendingImportedSuffix, const QString &fallbackName,
                               const QString &importedSuffix)
{
    OrganizationRule copy = rule;
    copy.id = QUuid::createUuid();
    // The fallback goes in before the suffix: an empty name with fallback "Rule" and suffix
    // "(imported)" becomes "Rule (imported)". The other way round the name would no longer be
    // empty and the fallback would be lost.
    if (copy.name.isEmpty()) copy.name = fallbackName;
    if (appendingImportedSuffix) copy.name += QLatin1Char(' ') + importedSuffix;
    copy.additionalConditions = copyConditions(rule.additionalConditions);
    copy.conditionGroups = copyConditionGroups(rule.conditionGroups);
    for (RuleActionStep &step : copy.actionSteps)
        step.id = QUuid::createUuid();
    for (ExclusionRule &exclusion : copy.exclusions)
        exclusion = copyExclusionForImport(exclusion);
    return copy;
}

QList<RuleConditionGroup> copyConditionGroups(const QList<RuleConditionGroup> &groups)
{
    QList<RuleConditionGroup> copies;
    copies.reserve(groups.size());
    for (const RuleConditionGroup &group : groups) {
        // Starts from a default group, not from a copy, so the source's identifier is not carried
        // over. A field added to the group must be copied here by hand.
        RuleConditionGroup copy;
        copy.matchMode = group.matchMode;
        copy.conditions = copyConditions(group.conditions);
        copies.append(std::move(copy));
    }
    return copies;
}

ExclusionRule copyExclusionForImport(const ExclusionRule &exclusion)
{
    ExclusionRule copy = exclusion;
    copy.id = QUuid::createUuid();
    return copy;
}

QList<RuleImportRiskyStep> riskySteps(const OrganizationRule &rule)
{
    QList<RuleImportRiskyStep> steps;
    // A value the step does not use (a folder left from a move, under the Trash) would only mislead.
    const auto add = [&steps](RuleActionKind kind, const QString &value) {
        if (isHighRisk(kind)) steps.append({kind, zavik::engine::takesValue(kind) ? value : QString()});
    };
    add(rule.actionKind, rule.actionValue);
    for (const RuleActionStep &step : rule.actionSteps)
        add(step.kind, step.value);
    return steps;
}

OrganizationRule withoutUnattendedRisk(OrganizationRule rule)
{
    // A rule without such an action keeps its background settings as they came.
    if (!rule.hasHighRiskBackgroundAction()) return rule;
    rule.allowsBackgroundExecution = false;
    rule.backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::safeActionsOnly;
    return rule;
}

} // namespace RulePackageCodec
