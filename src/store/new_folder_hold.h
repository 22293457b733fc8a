#pragma once

#include "model/organization_plan.h"
#include "model/zavik_language.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// A plan of a kind the new-folder guard watches that carries no reason not to run: one it lets through,
// or one it may hold.
bool isUnblockedGuardedPlan(const OrganizationPlan &plan);

// The user's release of one held plan: the step a rule takes on a file, whatever its destination (an edit
// of the rule's folder plans the same step again). A smart suggestion has the null rule.
struct NewFolderRelease {
    QString sourcePath; // standardized
    QUuid ruleID;
    RuleActionKind actionKind = RuleActionKind::moveToFolder;

    bool operator==(const NewFolderRelease &) const = default;
    static NewFolderRelease of(const OrganizationPlan &plan);
};

inline size_t qHash(const NewFolderRelease &release, size_t seed = 0)
{
    return qHashMulti(seed, release.sourcePath, release.ruleID, int(release.actionKind));
}

// The run's new-folder guard applied when plans are staged for review: a plan it would skip says so on its
// row before anyone presses Run, and a plan the user let through stays let through when the plans are
// built again. Copied on the GUI thread, used where the plans are built.
struct NewFolderHold {
    ZavikLanguage language = ZavikLanguage::system;
    std::function<QDateTime()> now;
    std::function<std::optional<QDateTime>(const QUrl &fileURL)> folderCreatedAt;
    QSet<NewFolderRelease> releases;

    // The guard's reason on every plan it would skip; released plans are exempt from it instead, as the run
    // will find them. Plans blocked for another reason are left as they are. A later step of a held step's
    // pipeline, planned where that step would have put the file, is held with it. Reads each distinct source
    // folder's date once.
    QList<OrganizationPlan> applied(QList<OrganizationPlan> plans) const;
};
