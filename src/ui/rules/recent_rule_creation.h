#pragma once

// What the creation notice confirms: one showing of it, for one new rule.

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QString>
#include <QUuid>

struct RecentRuleCreation {
    QUuid id;     // this showing; a fresh one every time
    QUuid ruleID; // the rule that was created
    QString name; // as shown: trimmed, or the translated "untitled" when nothing is left

    bool operator==(const RecentRuleCreation &) const = default;

    // The wording is fixed when the notice is made: a later change of language keeps the name as it was.
    static RecentRuleCreation announcing(const OrganizationRule &rule, ZavikLanguage language);
};
