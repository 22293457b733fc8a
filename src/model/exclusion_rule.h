#pragma once

#include "model/record_coding.h"
#include "model/rule_kinds.h"

// One exclusion, in the global list or inside a rule.
struct ExclusionRule {
    QUuid id = QUuid::createUuid();
    bool isEnabled = true;
    ExclusionKind kind = ExclusionKind::fileExtension;
    QString value;

    auto fields() const { return std::tie(id, isEnabled, kind, value); }
    QJsonObject toJson() const;
    static zavik::Decoded<ExclusionRule> fromJson(const QJsonObject &object);
};
