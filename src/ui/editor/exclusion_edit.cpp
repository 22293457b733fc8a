/*
 * Translates between an exclusion rule and QML: applyExclusionEdit() writes a map's fields into a
 * copy of the rule, and exclusionListRoles() says how each role of a row is read from one.
 */
#include "ui/editor/exclusion_edit.h"

ExclusionRule applyExclusionEdit(ExclusionRule exclusion, const QVariantMap &edit)
{
    if (const auto enabled = edit.find(QStringLiteral("isEnabled")); enabled != edit.cend())
        exclusion.isEnabled = enabled->toBool();
    if (const auto kind = edit.find(QStringLiteral("kind")); kind != edit.cend())
        if (const auto chosen = zavik::caseFromRaw<ExclusionKind>(kind->toString())) exclusion.kind = *chosen;
    // Reached even when the kind was unknown, so the value of the same edit still applies.
    if (const auto value = edit.find(QStringLiteral("value")); value != edit.cend()) exclusion.value = value->toString();
    return exclusion;
}

QList<ExclusionListModel::Role> exclusionListRoles()
{
    return {{"exclusionId", [](const ExclusionRule &rule) { return QVariant(zavik::uuidText(rule.id)); }},
            {"isEnabled", [](const ExclusionRule &rule) { return QVariant(rule.isEnabled); }},
            {"kind", [](const ExclusionRule &rule) { return QVariant(zavik::rawValue(rule.kind)); }},
            {"value", [](const ExclusionRule &rule) { return QVariant(rule.value); }}};
}
