#pragma once

#include "model/record_coding.h"
#include "model/rule_kinds.h"

struct RuleCondition {
    QUuid id = QUuid::createUuid();
    RuleConditionKind kind = RuleConditionKind::nameContains;
    QString value;
    bool isNegated = false;

    auto fields() const { return std::tie(id, kind, value, isNegated); }
    QJsonObject toJson() const;
    static zavik::Decoded<RuleCondition> fromJson(const QJsonObject &object);
};

struct RuleConditionGroup {
    QUuid id = QUuid::createUuid();
    RuleMatchMode matchMode = RuleMatchMode::all;
    // A new group starts with one empty "name contains" condition for the editor to fill in.
    QList<RuleCondition> conditions{RuleCondition{}};

    auto fields() const { return std::tie(id, matchMode, conditions); }
    QJsonObject toJson() const;
    static zavik::Decoded<RuleConditionGroup> fromJson(const QJsonObject &object);
};
