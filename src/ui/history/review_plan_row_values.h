#pragma once

#include "model/organization_plan.h"

#include <QHash>

#include <functional>
#include <optional>

// What one row of the review queue shows of a plan; every text here is data, never translated.
struct ReviewPlanRowValues {
    QString fileName;
    QString route;                      // "source folder → destination folder"
    std::optional<QString> blockReason; // shown whenever present, even empty
    QString actionName;                 // the action kind's stored name
    std::optional<QString> ruleName;    // trimmed; none for a suggestion or a blank name

    bool operator==(const ReviewPlanRowValues &) const = default;
};

// The path a plan's URL names, and the folder that holds it; the review rows and the Dry Run rows show both.
QString planURLPath(const QUrl &url);
QString containingFolder(const QUrl &url);

std::optional<QString> resolvedRuleName(const OrganizationPlan &plan);
// "source folder → destination folder".
QString reviewPlanRoute(const OrganizationPlan &plan);
ReviewPlanRowValues reviewPlanRowValues(const OrganizationPlan &plan);

// Under a plan whose step no undo can take back (a permanent deletion): that it cannot be undone. Empty for
// every other plan.
QString irreversibleNote(const OrganizationPlan &plan, ZavikLanguage language);

// The folder whose age the new-folder guard reads for a plan: its source's, standardized.
QString guardedFolderOf(const OrganizationPlan &plan);

// How many files each new folder holds back, by the folder `folderOf` names for a held plan (empty: the
// plan is not held): a pipeline's steps are one file, however many of them the folder holds.
QHash<QString, int> heldFilesPerFolder(const QList<OrganizationPlan> &plans,
                                       const std::function<QString(const OrganizationPlan &)> &folderOf);

// Beside a box that holds a plan because its folder is new, while that folder holds back `heldInFolder`
// files and more than one: the release of them all at once, and its help; empty otherwise, where the box
// itself is that release.
QString folderReleaseText(int heldInFolder, ZavikLanguage language);
QString folderReleaseHelp(int heldInFolder, ZavikLanguage language);
