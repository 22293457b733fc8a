#pragma once

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <optional>

// The plans of one rule waiting for review; plans no rule made share the group "无规则".
struct PendingRuleGroup {
    QString name;
    qsizetype count = 0;

    auto fields() const { return std::tie(name, count); }
};

// The three largest groups of `plans` by the rule's stored name, largest first; equal counts keep the order
// in which their first plan came.
QList<PendingRuleGroup> pendingRuleGroups(const QList<OrganizationPlan> &plans, ZavikLanguage language);

struct SidebarCardValueRow {
    QString name;
    QString value;

    auto fields() const { return std::tie(name, value); }
};

// What a detail card's body shows: one muted line when there is nothing to list, else named values with
// a meter under them when a fraction is known.
struct SidebarCardBody {
    QString emptyLine;
    QList<SidebarCardValueRow> rows;
    std::optional<double> meterFraction;

    auto fields() const { return std::tie(emptyLine, rows, meterFraction); }
};

// The Trash as the sidebar read it; `fraction` is the share of the size limit in use, none without a limit.
struct SidebarTrashFigures {
    bool isAccessBlocked = false;
    qsizetype itemCount = 0;
    qint64 totalBytes = 0;
    bool isLimitEnabled = false;
    qint64 limitBytes = 0;
    std::optional<double> fraction;
};

SidebarCardBody reviewCardBody(const QList<PendingRuleGroup> &groups, ZavikLanguage language);
SidebarCardBody trashCardBody(const SidebarTrashFigures &trash, ZavikLanguage language);
// `totalBytes` below 1 means the volume was not read; `fraction` is the used share, when known.
SidebarCardBody diskCardBody(qint64 totalBytes, qint64 availableBytes, std::optional<double> fraction,
                             ZavikLanguage language);

// The meter's fill: at least a 3-point sliver, so an empty meter still shows. Its colour is the ring's.
double meterFillWidth(double fraction, double trackWidth);
