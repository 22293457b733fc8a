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

// The run's new-folder guard applied when plans are staged for review: a plan it would skip says so on its
// row before anyone presses Run, and a file the user let through stays let through when the plans are
// built again. Copied on the GUI thread, used where the plans are built.
struct NewFolderHold {
    ZavikLanguage language = ZavikLanguage::system;
    std::function<QDateTime()> now;
    std::function<std::optional<QDateTime>(const QUrl &fileURL)> folderCreatedAt;
    QSet<QString> releasedSourcePaths; // standardized paths of the files the user released

    // The guard's reason on every plan it would skip; the plans of released files are exempt from it
    // instead, as the run will find them. Plans blocked for another reason are left as they are. Reads
    // each distinct source folder's date once.
    QList<OrganizationPlan> applied(QList<OrganizationPlan> plans) const;
};
