#pragma once

#include "model/rule_health_report.h"

// A rule's health report with a fresh rule id and the given issues.
inline RuleHealthReport healthReport(const QString &name, QList<RuleHealthIssue> issues, bool enabled = true,
                                     qint64 matched = 42, qint64 effective = 40)
{
    RuleHealthReport made;
    made.ruleID = QUuid::createUuid();
    made.ruleName = name;
    made.isEnabled = enabled;
    made.matchedCount = matched;
    made.effectiveMatchedCount = effective;
    made.issues = std::move(issues);
    return made;
}
