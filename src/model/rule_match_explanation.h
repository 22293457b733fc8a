#pragma once

#include "model/rule_condition.h"

// How one condition fared against a file. Equal to another result when index, the condition's kind,
// value and negation, and the outcome agree: the condition's own UUID is left out, so explanations of
// the same rule compare equal across copies of the rule.
struct RuleConditionMatchResult {
    int conditionIndex = 0; // among the rule's top-level conditions, or within its group
    RuleCondition condition;
    bool isMatch = false;

    // "<index>-<kind raw value>-<value>-<true|false for negation>"
    QString id() const;

    auto comparedFields() const
    {
        return std::tie(conditionIndex, condition.kind, condition.value, condition.isNegated, isMatch);
    }
};

bool operator==(const RuleConditionMatchResult &a, const RuleConditionMatchResult &b);
size_t qHash(const RuleConditionMatchResult &result, size_t seed = 0);

struct RuleConditionGroupMatchResult {
    int groupIndex = 0; // also the result's identity
    RuleMatchMode matchMode = RuleMatchMode::all;
    QList<RuleConditionMatchResult> conditions;
    bool isMatch = false;

    auto fields() const { return std::tie(groupIndex, matchMode, conditions, isMatch); }
    int id() const { return groupIndex; }
};

// Why a rule matched (or did not match) a file.
struct RuleMatchExplanation {
    RuleMatchMode matchMode = RuleMatchMode::all;
    QList<RuleConditionMatchResult> conditions;
    QList<RuleConditionGroupMatchResult> groups;
    bool isMatch = false;

    auto fields() const { return std::tie(matchMode, conditions, groups, isMatch); }
};
