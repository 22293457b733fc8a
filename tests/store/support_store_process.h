#pragma once

#include "store/support_persistent_store.h"

#include <QDir>

// The crash check's run: every file of "<root>/watched", by name, moved into one of the ten folders
// "<root>/sorted/d0" … "d9" in turn.
inline QList<OrganizationPlan> storeProcessMovePlans(const QString &root, const OrganizationRule &rule)
{
    const QDir folder(root);
    QList<OrganizationPlan> plans;
    const QStringList names = QDir(folder.filePath(QStringLiteral("watched"))).entryList(QDir::Files, QDir::Name);
    for (qsizetype i = 0; i < names.size(); ++i) {
        OrganizationPlan plan;
        plan.file.url = QUrl::fromLocalFile(folder.filePath(QStringLiteral("watched/") + names[i]));
        plan.file.name = names[i];
        plan.file.byteSize = QFileInfo(plan.file.url.toLocalFile()).size();
        plan.sourceURL = plan.file.url;
        plan.destinationURL = QUrl::fromLocalFile(
            folder.filePath(QStringLiteral("sorted/d%1/").arg(i % 10) + names[i]));
        plan.actionKind = RuleActionKind::moveToFolder;
        plan.rule = rule;
        // The folders were made moments ago; the guard for new folders would hold every plan back.
        plan.allowsProtectedExecution = true;
        plans.append(plan);
    }
    return plans;
}
