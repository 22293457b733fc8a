/*
 * Derives the texts and counts a review row shows from an OrganizationPlan, in free functions that
 * keep no state. Paths take two forms: planURLPath and the route built on it give single-line text
 * to show, while guardedFolderOf gives a standardized path that serves as a key.
 * heldFilesPerFolder groups plans by the key its caller names, and the two folder release
 * functions word the count of one such folder.
 */
#include "ui/history/review_plan_row_values.h"

#include "model/path_components.h"
#include "model/single_line_text.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QSet>

QString planURLPath(const QUrl &url)
{
    // toLocalFile gives an empty string for a URL that is not a local file, so such a URL shows
    // its path part instead.
    return zavik::singleLineText(url.isLocalFile() ? url.toLocalFile() : url.path());
}

QString containingFolder(const QUrl &url)
{
    return zavik::parentPath(planURLPath(url));
}

std::optional<QString> resolvedRuleName(const OrganizationPlan &plan)
{
    if (!plan.rule) return std::nullopt;
    const QString name = plan.rule->name.trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QString reviewPlanRoute(const OrganizationPlan &plan)
{
    return containingFolder(plan.sourceURL) + QStringLiteral(" → ") + containingFolder(plan.destinationURL);
}

ReviewPlanRowValues reviewPlanRowValues(const OrganizationPlan &plan)
{
    return {zavik::singleLineText(plan.file.name), reviewPlanRoute(plan), plan.executionBlockReason, zavik::rawValue(plan.actionKind),
            resolvedRuleName(plan)};
}

QString irreversibleNote(const OrganizationPlan &plan, ZavikLanguage language)
{
    if (plan.actionKind != RuleActionKind::deletePermanently) return {};
    return ZavikLocalizer::phrase(QStringLiteral("永久删除后无法撤销"), language);
}

QString guardedFolderOf(const OrganizationPlan &plan)
{
    // A key rather than a text to show: standardizing lets different spellings of one folder's
    // path meet in one entry.
    return zavik::standardizedPath(zavik::parentPath(zavik::urlPath(plan.sourceURL)));
}

QHash<QString, int> heldFilesPerFolder(const QList<OrganizationPlan> &plans,
                                       const std::function<QString(const OrganizationPlan &)> &folderOf)
{
    // The file record follows a file through its pipeline, where each step's source is another path.
    QHash<QString, QSet<QUuid>> files;
    // If a folder holds two steps of one file and one step of another, three plans insert two ids
    // and the count is 2. A file whose steps start in two folders counts once in each.
    for (const OrganizationPlan &plan : plans)
        if (const QString folder = folderOf(plan); !folder.isEmpty()) files[folder].insert(plan.file.id);
    QHash<QString, int> counts;
    counts.reserve(files.size());
    for (auto folder = files.cbegin(); folder != files.cend(); ++folder)
        counts.insert(folder.key(), int(folder->size()));
    return counts;
}

QString folderReleaseText(int heldInFolder, ZavikLanguage language)
{
    if (heldInFolder < 2) return {};
    return ZavikLocalizer::phrase(QStringLiteral("确认此文件夹的全部 %d 项"), language, {heldInFolder});
}

QString folderReleaseHelp(int heldInFolder, ZavikLanguage language)
{
    if (heldInFolder < 2) return {};
    return ZavikLocalizer::phrase(QStringLiteral("此新文件夹中被跳过的项目都将参与真实执行"), language);
}
