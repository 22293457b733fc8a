#include "engine/action_kind_groups.h"
#include "engine/plan_paths.h"
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"

#include "model/file_category_name.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "platform/folder_keys.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

using namespace zavik::engine;

namespace {

const QString projectBlockPhrase = QStringLiteral("已跳过 · 位于项目内");
const QString escapeBlockPhrase = QStringLiteral("目的地逃出监控文件夹，已阻止执行");
const QString copyOntoItselfPhrase = QStringLiteral("已跳过 · 复制目标就是文件本身");

bool hasConfinementTest(RuleActionKind kind)
{
    return kind == RuleActionKind::moveToFolder || kind == RuleActionKind::copyToFolder ||
           kind == RuleActionKind::archiveToFolder || kind == RuleActionKind::compressToArchive;
}

// The freedesktop Trash's files folder stands in for the home folder's ".Trash".
QUrl trashFolder()
{
    return QUrl::fromLocalFile(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                               QStringLiteral("/Trash/files"));
}

// A step that relocated the file hands its planned place on to the next step.
void advance(FileRecord &working, const QUrl &destination)
{
    working.url = destination;
    working.name = zavik::lastPathComponent(zavik::urlPath(destination));
    working.fileExtension = zavik::pathExtension(working.name);
    working.folderURL = parentFolder(destination);
}

bool isSuggestedCategory(FileCategory category)
{
    switch (category) {
    case FileCategory::documents:
    case FileCategory::images:
    case FileCategory::videos:
    case FileCategory::audio:
    case FileCategory::archives:
        return true;
    default:
        return false;
    }
}

} // namespace

QList<RuleActionStep> RuleEngine::actionPipeline(const OrganizationRule &rule)
{
    QList<RuleActionStep> steps;
    steps.reserve(1 + rule.actionSteps.size());
    steps.append(RuleActionStep{QUuid::createUuid(), rule.actionKind, rule.actionValue});
    steps.append(rule.actionSteps);
    return steps;
}

QString RuleEngine::destinationEscapeReason()
{
    return escapeBlockPhrase;
}

QString RuleEngine::copyOntoItselfReason()
{
    return copyOntoItselfPhrase;
}

QString RuleEngine::defaultFolder(RuleActionKind kind) const
{
    if (kind == RuleActionKind::archiveToFolder) return ZavikLocalizer::phrase(QStringLiteral("归档"), m_language);
    if (kind == RuleActionKind::compressToArchive)
        return ZavikLocalizer::phrase(QStringLiteral("归档/压缩包"), m_language);
    return QString();
}

QUrl RuleEngine::resolvedDestinationFolder(const QString &configuredValue, const QUrl &base,
                                           const QString &defaultFolder)
{
    const QString trimmed = configuredValue.trimmed();
    const QString relative = relativeFolderValue(trimmed);
    // A value of slashes and spaces alone names no folder: it counts as empty, never as the root.
    if (const std::optional<QString> absolute = absoluteFolderPath(trimmed)) return QUrl::fromLocalFile(*absolute);
    if (!relative.isEmpty()) return appendingPath(base, relative);
    if (!defaultFolder.isEmpty()) return appendingPath(base, defaultFolder);
    return base;
}

DestinationConfinement RuleEngine::destinationConfinement(const QString &configuredValue, const QUrl &sourceFolder)
{
    // The system ends a path at a NUL: the folder that would really be reached is not the one tested.
    if (configuredValue.contains(QChar(0))) return DestinationConfinement::escapesSourceFolder;
    const QString trimmed = configuredValue.trimmed();
    const QString source = pathKey(sourceFolder);
    const QString folder = pathKey(resolvedDestinationFolder(trimmed, sourceFolder, QString()));
    if (zavik::isPathUnder(folder, source)) return DestinationConfinement::withinSourceFolder;
    if (isAbsoluteFolderValue(trimmed)) return DestinationConfinement::absoluteOutsideSourceFolder;
    return DestinationConfinement::escapesSourceFolder;
}

OrganizationPlan RuleEngine::plan(const FileRecord &file, const OrganizationRule &rule, RuleActionKind actionKind,
                                  const QString &actionValue, zavik::FolderKeys *keys) const
{
    OrganizationPlan plan;
    plan.file = file;
    plan.rule = rule;
    plan.sourceURL = file.url;
    plan.actionKind = actionKind;
    plan.actionValue = actionValue;
    plan.note = rule.name;
    plan.volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;

    switch (actionKind) {
    case RuleActionKind::moveToFolder:
    case RuleActionKind::copyToFolder:
    case RuleActionKind::archiveToFolder:
        plan.destinationURL =
            appendingPath(resolvedDestinationFolder(actionValue, file.folderURL, defaultFolder(actionKind)), file.name);
        break;
    case RuleActionKind::renameWithDate:
        plan.destinationURL = renamedURL(file, QStringLiteral("{date}-{name}.{ext}"), m_language);
        break;
    case RuleActionKind::renameWithTemplate:
        plan.destinationURL = renamedURL(file, actionValue, m_language);
        break;
    case RuleActionKind::compressToArchive:
        plan.destinationURL =
            appendingPath(resolvedDestinationFolder(actionValue, file.folderURL, defaultFolder(actionKind)),
                          zavik::splitFileName(zavik::urlPath(file.url)).base + QStringLiteral(".zip"));
        break;
    case RuleActionKind::moveToTrash:
        plan.destinationURL = appendingPath(trashFolder(), file.name);
        break;
    default:
        plan.destinationURL = file.url;
        break;
    }

    if (actionKind == RuleActionKind::assignLocalTag || actionKind == RuleActionKind::assignFinderTag) {
        const QString tag = actionValue.trimmed();
        if (!tag.isEmpty())
            plan.note = ZavikLocalizer::phrase(actionKind == RuleActionKind::assignLocalTag
                                                   ? QStringLiteral("添加标签：%@")
                                                   : QStringLiteral("添加 Finder 标签：%@"),
                                               m_language, {tag});
    }

    if (hasConfinementTest(actionKind)) {
        switch (destinationConfinement(actionValue, file.folderURL)) {
        case DestinationConfinement::withinSourceFolder:
            break;
        case DestinationConfinement::escapesSourceFolder:
            plan.executionBlockReason = ZavikLocalizer::phrase(escapeBlockPhrase, m_language);
            break;
        case DestinationConfinement::absoluteOutsideSourceFolder:
            plan.origin = OrganizationPlanOrigin::foregroundOnly;
            break;
        }
    }
    // A copy into the file's own folder under its own name would be the file itself, however the folder is
    // spelt (through a link, or in another case where the file system takes any case): there is nothing to
    // copy, and finding "the copy" there must never count as made.
    if (actionKind == RuleActionKind::copyToFolder && !plan.isBlocked()) {
        std::optional<zavik::FolderKeys> ownKeys;
        if (!keys) keys = &ownKeys.emplace(m_fileSystemName);
        if (keys->isSameEntry(pathKey(plan.destinationURL), pathKey(plan.sourceURL)))
            plan.executionBlockReason = ZavikLocalizer::phrase(copyOntoItselfPhrase, m_language);
    }
    // A NUL, from a rename template or anywhere else, cuts the path short of what the plan shows.
    if (zavik::urlPath(plan.sourceURL).contains(QChar(0)) || zavik::urlPath(plan.destinationURL).contains(QChar(0)))
        plan.executionBlockReason = ZavikLocalizer::phrase(escapeBlockPhrase, m_language);
    return plan;
}

QList<OrganizationPlan> RuleEngine::plans(const FileRecord &file, const CompiledRule &compiledRule,
                                          bool includeMatchExplanation, bool terminalStateAlreadyChecked,
                                          zavik::FolderKeys *keys) const
{
    const OrganizationRule &rule = compiledRule.rule;
    if (!terminalStateAlreadyChecked &&
        isAlreadyInTerminalMoveDestination(file, evaluationContext(file).parentDirectoryPath, rule))
        return {};
    std::optional<RuleMatchExplanation> explanation;
    if (includeMatchExplanation) explanation = explain(file, compiledRule);

    const QList<RuleActionStep> pipeline = actionPipeline(rule);
    QList<OrganizationPlan> result;
    result.reserve(pipeline.size());
    FileRecord working = file;
    for (const RuleActionStep &step : pipeline) {
        // The check the editor marks its rows by, so that no step runs that its row says cannot: such a
        // step plans nothing, and the steps after it, which would start where it left the file, wait with it.
        const std::optional<RuleValueProblem> problem = actionValueProblem(step.kind, step.value);
        if (problem && !problem->isCaution()) break;
        OrganizationPlan plan = this->plan(working, rule, step.kind, step.value, keys);
        // Where the user starts it, the Dry Run shows what it does; unseen, nobody would see it.
        if (problem) plan.origin = OrganizationPlanOrigin::foregroundOnly;
        if (isProjectGuarded(step.kind) && working.projectContext.isInProject &&
            !working.projectContext.isBuildArtifact && !rule.allowsProjectFiles) {
            plan.note = ZavikLocalizer::phrase(projectBlockPhrase, m_language);
            plan.executionBlockReason = plan.note;
        }
        plan.matchExplanation = explanation;
        if (!plan.isBlocked() && isRelocating(step.kind)) advance(working, plan.destinationURL);
        result.append(std::move(plan));
    }
    return result;
}

bool RuleEngine::isProjectDirectory(const QUrl &folder)
{
    static const char *const markers[] = {
        ".git",           "Package.swift",    "Package.resolved",  "package.json",
        "pnpm-lock.yaml", "yarn.lock",        "package-lock.json", "Cargo.toml",
        "go.mod",         "pom.xml",          "build.gradle",      "settings.gradle",
        "pyproject.toml", "requirements.txt", "Gemfile",           "composer.json",
    };
    const QString path = zavik::urlPath(folder);
    const QDir directory(path);
    for (const char *marker : markers)
        if (QFileInfo::exists(directory.filePath(QString::fromLatin1(marker)))) return true;
    // Hidden entries are skipped; an unreadable folder lists nothing and so is no project.
    const QStringList entries = directory.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    for (const QString &entry : entries)
        if (entry.endsWith(QLatin1String(".xcodeproj")) || entry.endsWith(QLatin1String(".xcworkspace"))) return true;
    return false;
}

std::optional<OrganizationPlan> RuleEngine::smartSuggestionPlan(const FileRecord &file,
                                                                const FileEvaluationContext &context,
                                                                QHash<QString, bool> &projectDirectoryCache) const
{
    if (!isSuggestedCategory(file.category) || context.parentDirectoryPath != context.monitoredFolderPath ||
        file.projectContext.isInProject)
        return std::nullopt;
    auto cached = projectDirectoryCache.constFind(context.monitoredFolderPath);
    if (cached == projectDirectoryCache.cend())
        cached = projectDirectoryCache.insert(context.monitoredFolderPath, isProjectDirectory(file.folderURL));
    if (cached.value()) return std::nullopt;

    OrganizationPlan plan;
    plan.file = file;
    plan.sourceURL = file.url;
    // The folder is named in the program's language when the plan is made, as the starter rules name theirs.
    plan.destinationURL =
        appendingPath(file.folderURL, categoryName(file.category, m_language) + QLatin1Char('/') + file.name);
    plan.actionKind = RuleActionKind::moveToFolder;
    plan.note = ZavikLocalizer::phrase(QStringLiteral("智能分类建议"), m_language);
    plan.volumeRelationship = OrganizationPlanVolumeRelationship::unresolved;
    return plan;
}
