#pragma once

#include "model/operation_log.h"
#include "model/organization_plan.h"

#include <QHash>
#include <QList>
#include <QUrl>

// Where the files of one run actually landed. A name can be taken between preparation and the write, so
// a file may land under another name than planned; a later plan of that file must act where the file
// is, not on whatever holds the planned name. One per run, fed in plan order.
class PlanLanding {
public:
    // The plan re-pointed onto where an earlier plan of the run put its file, or unchanged.
    OrganizationPlan follow(const OrganizationPlan &plan) const;
    // Remembers where `planned` (as prepared, before any `follow`) put its file, by the logs it returned.
    void note(const OrganizationPlan &planned, const QList<OperationLog> &logs);

private:
    QHash<QString, QUrl> m_landedByPlannedPath;
};
