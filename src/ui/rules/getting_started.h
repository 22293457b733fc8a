#pragma once

// The four-step guide above the rule list for a user who has not organised anything yet: where the user
// is, whether the guide shows, what its texts and button are. Pure decisions over store state.

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QList>
#include <QVariantMap>

#include <optional>

struct GettingStarted {
    // 0 choose a folder, 1 create a rule, 2 scan, 3 review and run. A disabled folder or rule counts.
    static int step(bool hasFolders, bool hasRules, bool hasCompletedInitialScan);
    // Hidden for good once any operation log exists; at the last step only while plans wait for review.
    static bool shouldShow(bool hasLogs, int step, bool hasPlans);
    // The rule the review step opens: the first enabled one, else the first; none for an empty list.
    static std::optional<OrganizationRule> reviewFirstRule(const QList<OrganizationRule> &rules);
    // The guide card as the view draws it: step, stepTitles, stepIcons, title, detail, actionTitle,
    // actionSymbol, actionEnabled (the scan step's button waits for a running scan), busy (the scan step
    // while a scan runs, however it was started).
    static QVariantMap card(int step, bool isScanning, ZavikLanguage language);
};
