/*
 * Turns the pinned rules into the maps a QML list reads, switched-off rules included, with
 * `isEnabled` telling them apart.
 */
#include "ui/kit/pinned_rule_rows.h"

#include "model/rule_display_name.h"

QVariantList pinnedRuleRows(const QList<OrganizationRule> &rules, ZavikLanguage language, qsizetype limit)
{
    QVariantList rows;
    for (const OrganizationRule &rule : rules) {
        if (!rule.isPinnedToMenuBar) continue;
        // Tested after the pin, so unpinned rules use up no places: with a limit of 2, pinned A,
        // unpinned B, pinned C and D give A and C.
        if (limit > 0 && rows.size() == limit) break;
        rows.append(QVariantMap{{QStringLiteral("id"), rule.id.toString(QUuid::WithoutBraces)},
                                {QStringLiteral("name"), ruleDisplayName(rule.name, language)},
                                {QStringLiteral("isEnabled"), rule.isEnabled}});
    }
    return rows;
}
