#pragma once

#include "model/record_coding.h"
#include "model/rule_kinds.h"

struct RuleActionStep {
    QUuid id = QUuid::createUuid();
    RuleActionKind kind = RuleActionKind::moveToFolder;
    QString value; // destination, template, tag, script or shortcut, as the kind needs

    auto fields() const { return std::tie(id, kind, value); }
    QJsonObject toJson() const;
    static zavik::Decoded<RuleActionStep> fromJson(const QJsonObject &object);
};
