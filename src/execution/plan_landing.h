#pragma once

#include "engine/held_pipeline_steps.h"
#include "model/operation_log.h"
#include "model/organization_plan.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QUrl>
#include <QUuid>

// Where the files of one run actually landed, and what their copies and archives came to. A name can be
// taken between preparation and the write, so a file may land under another name than planned; a later plan
// of that file must act where the file is, not on whatever holds the planned name. A Trash or delete step
// rests on the copies and archives before it in its pipeline: it runs only after one that was made, or
// found made, and checks it again before it takes the file. One per run, fed in plan order.
class PlanLanding {
public:
    // The plan re-pointed onto where an earlier plan of the run put its file, or unchanged; a Trash or delete
    // step notes the copies and archives its pipeline made in the run.
    OrganizationPlan follow(const OrganizationPlan &plan) const;
    // Whether an earlier copy or archive step of the plan's pipeline made nothing in the run (its result
    // would have been the file itself): the plan, which may rest on it, does not run.
    bool followsUnmadeStep(const OrganizationPlan &planned) const;
    // Just before `plan` (as followed) is begun: a copy or an archive notes the file as it is before it is
    // read, so that a later removal can tell whether anything has touched it since.
    void begin(const OrganizationPlan &plan);
    // Remembers where `planned` (as prepared, before any `follow`) put its file, by the logs it returned,
    // and what a copy or an archive came to.
    void note(const OrganizationPlan &planned, const QList<OperationLog> &logs);

private:
    using Pipeline = std::pair<QUuid, QUuid>;

    void noteMade(const OrganizationPlan &planned, const QList<OperationLog> &logs);

    QHash<QString, QUrl> m_landedByPlannedPath;
    QHash<QUuid, std::optional<FileState>> m_sourceBeforeByPlan;
    QHash<Pipeline, QList<MadeResult>> m_madeByPipeline;
    zavik::engine::HeldPipelineSteps m_unmade;
};
