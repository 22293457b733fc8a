#pragma once

#include "model/exclusion_rule.h"
#include "model/record_coding.h"
#include "model/rule_action_step.h"
#include "model/rule_condition.h"
#include "model/rule_kinds.h"
#include "model/zavik_language.h"

// One rule: a primary condition (held inline) with further conditions and groups, and a primary
// action (held inline) with further steps forming a pipeline.
struct OrganizationRule {
    QUuid id = QUuid::createUuid();
    QString name;
    bool isEnabled = true;
    bool isPinnedToMenuBar = false;
    RuleConditionKind conditionKind = RuleConditionKind::fileExtension;
    QString conditionValue;
    bool isConditionNegated = false;
    RuleMatchMode matchMode = RuleMatchMode::all;
    QList<RuleCondition> additionalConditions;
    QList<RuleConditionGroup> conditionGroups;
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    QString actionValue;
    QList<RuleActionStep> actionSteps;
    QList<ExclusionRule> exclusions;
    RuleConflictStrategy conflictStrategy = RuleConflictStrategy::stopAfterMatch;
    bool allowsBackgroundExecution = true;
    RuleBackgroundExecutionPolicy backgroundExecutionPolicy = RuleBackgroundExecutionPolicy::safeActionsOnly;
    bool allowsProjectFiles = false;

    auto fields() const
    {
        return std::tie(id, name, isEnabled, isPinnedToMenuBar, conditionKind, conditionValue, isConditionNegated,
                        matchMode, additionalConditions, conditionGroups, actionKind, actionValue, actionSteps,
                        exclusions, conflictStrategy, allowsBackgroundExecution, backgroundExecutionPolicy,
                        allowsProjectFiles);
    }

    // The pipeline's kinds, primary first; never empty.
    QList<RuleActionKind> allActionKinds() const;
    bool hasHighRiskBackgroundAction() const;

    // Older data had no background switch: rules without a high-risk action keep running unattended.
    static bool legacyBackgroundExecutionDefault(RuleActionKind actionKind, const QList<RuleActionStep> &steps);

    // The rules a first start begins with, in `language` (names, folders, screenshot words): built once per
    // language and run, the same three rules (and identifiers) for the rest of it.
    static const QList<OrganizationRule> &starterRules(ZavikLanguage language = ZavikLanguage::system);

    QJsonObject toJson() const;
    static zavik::Decoded<OrganizationRule> fromJson(const QJsonObject &object);
};
