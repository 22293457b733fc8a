#pragma once

// Writing and reading rule packages, and making imported rules independent of the package they came in.

#include "engine/rule_import.h"
#include "model/rule_export_package.h"

#include <QByteArray>

namespace RulePackageCodec {

// Version 1, `exportedAt` cut to whole seconds; indented JSON whose objects list their keys sorted.
QByteArray encode(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                  const QDateTime &exportedAt);

// A package as a whole or nothing: every top-level key required, `exportedAt` in whole seconds, every
// rule and exclusion readable; the version's value is not looked at.
zavik::Decoded<RuleExportPackage> decode(const QByteArray &bytes);

// A copy sharing no identifier with `rule`, down to its conditions, groups, steps and exclusions.
// An empty name becomes `fallbackName`; then " " and `importedSuffix` follow when asked.
OrganizationRule copyForImport(const OrganizationRule &rule, bool appendingImportedSuffix, const QString &fallbackName,
                               const QString &importedSuffix);
QList<RuleConditionGroup> copyConditionGroups(const QList<RuleConditionGroup> &groups);
// A global exclusion taking over the package's values under a fresh identifier.
ExclusionRule copyExclusionForImport(const ExclusionRule &exclusion);

// The high-risk steps of the rule's pipeline (primary action first) with their full values.
QList<RuleImportRiskyStep> riskySteps(const OrganizationRule &rule);
// A package comes from anyone: a rule that could trash, delete or run code arrives unable to do so
// unattended, and only the user can turn that back on.
OrganizationRule withoutUnattendedRisk(OrganizationRule rule);

} // namespace RulePackageCodec
