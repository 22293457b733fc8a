#pragma once

// The four-step guide above the rule list for a user who has not organised anything yet: where the user
// is, whether the guide shows, what its texts and button are. Pure decisions over store state.

#include "model/operation_log.h"
#include "model/organization_plan.h"
#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QList>
#include <QVariantMap>

#include <optional>

struct GettingStarted {
    // 0 choose a folder, 1 create a rule, 2 scan, 3 review and run. A disabled folder or rule counts.
    static int step(bool hasFolders, bool hasRules, bool hasCompletedInitialScan);
    // Whether the history holds organising of the user's own: a run they started or one of their rules'.
    // The automatic Trash clean-up neither moves the guide on nor ends it.
    static bool hasOwnOrganising(const QList<OperationLog> &logs);
    // Hidden for good once the user has organised something; at the last step only while plans wait for review.
    static bool shouldShow(bool hasOrganised, int step, bool hasPlans);
    // The rule the review step opens: the first enabled one with plans waiting in `plans`, so that the new
    // user sees the files the scan found; else the first enabled one, else the first; none for an empty list.
    static std::optional<OrganizationRule> reviewFirstRule(const QList<OrganizationRule> &rules,
                                                           const QList<OrganizationPlan> &plans);
    // The guide card as the view draws it: step, stepTitles, stepIcons, title, detail, actionTitle,
    // actionSymbol, actionEnabled (the scan step's button waits for a running scan), busy (the scan step
    // while a scan runs, however it was started).
    static QVariantMap card(int step, bool isScanning, ZavikLanguage language);
};
