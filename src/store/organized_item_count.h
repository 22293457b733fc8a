#pragma once

#include "model/operation_log.h"
#include "model/organization_plan.h"

// How many items some operations acted on. A pipeline's steps (rename, move, tag) follow one file from
// place to place, and a copy and a Trash move of the same file both start from it: each item counts once,
// however many of the logs act on it.
struct OrganizedItemCount {
    qsizetype items = 0;
    qsizetype folders = 0; // of the items, those that are folders

    auto fields() const { return std::tie(items, folders); }
};

// What of one log the count reads: where its item stood, where the log took it, and how.
struct OrganizedStep {
    QString sourcePath;      // standardized
    QString destinationPath; // standardized
    RuleActionKind actionKind = RuleActionKind::moveToFolder;
    bool isFolder = false;

    static OrganizedStep of(const OperationLog &log);
    bool operator==(const OrganizedStep &) const = default;
};

// In any order. A log that carries its item elsewhere (a move, a rename, to the Trash) joins its source to
// its destination; a copy or an archive leaves its item where it was, and what it made is not counted.
OrganizedItemCount organizedItemCount(const QList<OperationLog> &logs);
OrganizedItemCount organizedItemCount(const QList<OrganizedStep> &steps);
// The items that the completed logs of one batch among `logs` acted on.
OrganizedItemCount organizedItemCount(const QList<OperationLog> &logs, const QUuid &executionBatchID);

// The files of the plans whose step one of the completed logs records (by the step's source), each once
// however many of its steps were done: the plans' file records know the pipelines.
qsizetype organizedFileCount(const QList<OrganizationPlan> &plans, const QList<OperationLog> &completed);
// Those plans, in order.
QList<OrganizationPlan> plansDoneBy(const QList<OrganizationPlan> &plans, const QList<OperationLog> &completed);
