#pragma once

#include "model/canonical_text.h"

#include <QUuid>

enum class RuleHealthSeverity { info, warning, danger };

struct RuleHealthIssue {
    QString title;
    QString detail;
    QString systemImage; // a symbol image name
    RuleHealthSeverity severity = RuleHealthSeverity::info;

    auto fields() const { return std::tie(title, detail, systemImage, severity); }
};

// What the rule health analyser found for one rule.
struct RuleHealthReport {
    QUuid ruleID; // also the report's identity
    QString ruleName;
    bool isEnabled = true;
    qint64 matchedCount = 0;
    qint64 effectiveMatchedCount = 0;
    qint64 interceptedCount = 0;
    QList<RuleHealthIssue> issues;

    auto fields() const
    {
        return std::tie(ruleID, ruleName, isEnabled, matchedCount, effectiveMatchedCount, interceptedCount, issues);
    }
    QUuid id() const { return ruleID; }
};
