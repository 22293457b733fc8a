#pragma once

// The texts of a plan's match explanation, in the interface language, in the form the explanation view
// binds to. The view evaluates nothing: it shows what the engine stored in the plan.

#include "model/organization_plan.h"

#include <QVariantMap>

struct MatchConditionLine {
    bool isMatch = false;
    QString kindLabel;
    QString valueText; // as stored, "≠ " first when negated
    bool showsValue = true;
    QString statusText;

    bool operator==(const MatchConditionLine &) const = default;
};

struct MatchExplanationValues {
    QString modeTitle;
    QString modeSentence;
    QList<MatchConditionLine> conditions;
    struct Group {
        QString header;
        bool isMatch = false;
        QList<MatchConditionLine> conditions;
        bool operator==(const Group &) const = default;
    };
    QList<Group> groups;
    QString actionCaption;
    QString actionSummary;

    bool operator==(const MatchExplanationValues &) const = default;

    static MatchExplanationValues make(const OrganizationPlan &plan, const RuleMatchExplanation &explanation,
                                       ZavikLanguage language);
    // Keys as the fields above; condition lines and groups as lists of maps.
    QVariantMap toVariantMap() const;
};
