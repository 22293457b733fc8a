#pragma once

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"

// The payload of a rule export file. Deliberately without equality: it is a transport, not a value.
struct RuleExportPackage {
    qint64 version = 1;
    QDateTime exportedAt = QDateTime::currentDateTimeUtc();
    QList<OrganizationRule> rules;
    QList<ExclusionRule> exclusions;

    QJsonObject toJson() const;
    static zavik::Decoded<RuleExportPackage> fromJson(const QJsonObject &object);
};
