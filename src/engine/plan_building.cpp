#include "engine/plan_paths.h"
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"

#include "model/standardized_path.h"

#include <algorithm>
#include <ranges>

using namespace zavik::engine;

namespace {

bool isMoveOrArchive(RuleActionKind kind)
{
    return kind == RuleActionKind::moveToFolder || kind == RuleActionKind::archiveToFolder;
}

// Kinds that act on the file where it is; their destination always equals their source.
bool actsInPlace(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::deletePermanently:
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag:
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return true;
    default:
        return false;
    }
}

// The last step that moves or archives the file, among the steps that run: planning stops at the first
// step whose row is marked, so that step and those after it put no file anywhere. A rule whose only move
// has lost its folder has no destination to guard, and so its files stay its own.
std::optional<RuleActionStep> terminalStep(const QList<RuleActionStep> &pipeline)
{
    std::optional<RuleActionStep> last;
    for (const RuleActionStep &step : pipeline) {
        if (!actionStepRuns(step.kind, step.value)) break;
        if (isMoveOrArchive(step.kind)) last = step;
    }
    return last;
}

// Whether a file in `directoryPath` already lies where its rule puts files: in that folder or anywhere
// below it, where the user may have sorted further by hand. A destination that is the watched folder, or
// holds it, counts for itself alone: below it lie the very files the rule is there to sort.
bool liesInOwnDestination(const QString &directoryPath, const QString &destination, const QString &monitoredFolderPath)
{
    if (zavik::isPathUnder(monitoredFolderPath, destination)) return directoryPath == destination;
    return zavik::isPathUnder(directoryPath, destination);
}

// A plan that would leave its file where it is goes, unless it acts in place, or it is a copy blocked for
// landing on the file itself, which stays to say so.
void applyFinalFilter(QList<OrganizationPlan> &plans)
{
    plans.removeIf([](const OrganizationPlan &plan) {
        return plan.destinationURL == plan.sourceURL && !actsInPlace(plan.actionKind) &&
               !(plan.actionKind == RuleActionKind::copyToFolder && plan.isBlocked());
    });
}

// The copy guard: a file in or below a folder its rule copies into is one of the rule's own copies, or a
// stranger's file, and not the rule's to act on (a later Trash step would take the copies one by one).
// The folders are those the plans copy into, so a copy after a move is judged where the move leaves the
// file. A copy into the watched folder itself is left to its plan, which says why nothing is copied.
bool liesInOwnCopyDestination(const QList<OrganizationPlan> &plans, const FileEvaluationContext &context)
{
    for (const OrganizationPlan &plan : plans) {
        if (plan.actionKind != RuleActionKind::copyToFolder) continue;
        const QString folder = pathKey(parentFolder(plan.destinationURL));
        if (folder != context.monitoredFolderPath &&
            liesInOwnDestination(context.parentDirectoryPath, folder, context.monitoredFolderPath))
            return true;
    }
    return false;
}

} // namespace

// One rule's compiled form with what the guards need of it, worked out once per call.
struct RuleEngine::RuleRun {
    CompiledRule compiled;
    QSet<QString> settled;
    std::optional<RuleActionStep> terminalStep;
    QString terminalDefault;
    std::optional<QString> absoluteTerminalPath;          // when the terminal step's value is absolute
    mutable QHash<QString, QString> terminalByFolderPath; // relative values, per watched folder
    bool copies = false;                                  // some step copies: the copy guard applies
};

RuleEngine::RuleRun RuleEngine::makeRun(const OrganizationRule &rule, const QStringList &settled) const
{
    RuleRun run{compile(rule), QSet<QString>(settled.cbegin(), settled.cend()), {}, {}, {}, {}};
    const QList<RuleActionStep> pipeline = actionPipeline(rule);
    run.copies = std::ranges::any_of(pipeline, [](const RuleActionStep &step) {
        return step.kind == RuleActionKind::copyToFolder;
    });
    run.terminalStep = terminalStep(pipeline);
    if (run.terminalStep) run.terminalDefault = defaultFolder(run.terminalStep->kind);
    if (run.terminalStep && isAbsoluteFolderValue(run.terminalStep->value))
        run.absoluteTerminalPath = pathKey(run.terminalStep->value.trimmed());
    return run;
}

// The terminal guard of a prepared run. A relative destination depends only on the watched folder, so
// it is resolved once per folder (standardizing the folder first changes nothing: both are lexical).
bool RuleEngine::isInTerminalDestination(const RuleRun &run, const FileEvaluationContext &context) const
{
    if (!run.terminalStep) return false;
    if (run.absoluteTerminalPath)
        return liesInOwnDestination(context.parentDirectoryPath, *run.absoluteTerminalPath,
                                    context.monitoredFolderPath);
    auto cached = run.terminalByFolderPath.constFind(context.monitoredFolderPath);
    if (cached == run.terminalByFolderPath.cend())
        cached = run.terminalByFolderPath.insert(
            context.monitoredFolderPath,
            pathKey(resolvedDestinationFolder(run.terminalStep->value, QUrl::fromLocalFile(context.monitoredFolderPath),
                                              run.terminalDefault)));
    return liesInOwnDestination(context.parentDirectoryPath, cached.value(), context.monitoredFolderPath);
}

QStringList RuleEngine::monitoredFolderPaths(const QList<FileRecord> &files)
{
    // Many records share a folder URL: standardize each distinct URL once.
    QSet<QUrl> seenURLs;
    QSet<QString> seen;
    QStringList paths;
    for (const FileRecord &file : files) {
        if (seenURLs.contains(file.folderURL)) continue;
        seenURLs.insert(file.folderURL);
        const QString path = pathKey(file.folderURL);
        if (!seen.contains(path)) {
            seen.insert(path);
            paths.append(path);
        }
    }
    return paths;
}

QStringList RuleEngine::moveArchiveDestinationPaths(const OrganizationRule &rule,
                                                    const QStringList &monitoredFolderPaths) const
{
    QStringList result;
    if (monitoredFolderPaths.isEmpty()) return result;
    // Every watched folder and every folder that holds one: none of them may settle files.
    QSet<QString> holders;
    for (QString path : monitoredFolderPaths) {
        while (!path.isEmpty() && !holders.contains(path)) {
            holders.insert(path);
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            if (slash < 0) break;
            path.truncate(slash);
        }
    }
    QSet<QString> seen;
    const auto keep = [&](const QString &path) {
        if (path.isEmpty() || path == QLatin1String("/") || holders.contains(path) || seen.contains(path)) return;
        seen.insert(path);
        result.append(path);
    };
    for (const RuleActionStep &step : actionPipeline(rule)) {
        if (!isMoveOrArchive(step.kind)) continue;
        if (isAbsoluteFolderValue(step.value)) {
            keep(pathKey(step.value.trimmed()));
            continue;
        }
        // Resolved on the standardized folder paths directly: the same folders as resolving against the
        // folder URLs, without building a URL per watched folder.
        QString relative = relativeFolderValue(step.value);
        if (relative.isEmpty()) relative = defaultFolder(step.kind);
        for (const QString &monitored : monitoredFolderPaths)
            keep(relative.isEmpty()
                     ? monitored
                     : pathKey(monitored == QLatin1String("/") ? monitored + relative
                                                               : monitored + QLatin1Char('/') + relative));
    }
    return result;
}

QHash<QUuid, QStringList> RuleEngine::siblingSettledDestinations(const QList<OrganizationRule> &rules,
                                                                 const QList<FileRecord> &files) const
{
    const QStringList monitored = monitoredFolderPaths(files);
    QList<std::pair<QUuid, QStringList>> destinations;
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled) destinations.append({rule.id, moveArchiveDestinationPaths(rule, monitored)});
    QHash<QUuid, QStringList> result;
    for (const QUuid &id : std::views::keys(destinations)) {
        QSet<QString> seen;
        QStringList merged;
        for (const auto &[otherID, paths] : std::as_const(destinations)) {
            if (otherID == id) continue;
            for (const QString &path : paths)
                if (!seen.contains(path)) {
                    seen.insert(path);
                    merged.append(path);
                }
        }
        result.insert(id, merged);
    }
    return result;
}

bool RuleEngine::isInsideSettledDestination(const QString &directoryPath, const QStringList &destinations)
{
    for (const QString &destination : destinations)
        if (zavik::isPathUnder(directoryPath, destination)) return true;
    return false;
}

bool RuleEngine::isAlreadyInTerminalMoveDestination(const FileRecord &file, const QString &currentDirectoryPath,
                                                    const OrganizationRule &rule) const
{
    const std::optional<RuleActionStep> step = terminalStep(actionPipeline(rule));
    if (!step) return false;
    return liesInOwnDestination(
        currentDirectoryPath,
        pathKey(resolvedDestinationFolder(step->value, file.folderURL, defaultFolder(step->kind))),
        pathKey(file.folderURL));
}

QList<OrganizationPlan> RuleEngine::buildPlans(const QList<FileRecord> &files, const QList<OrganizationRule> &rules,
                                               const QList<ExclusionRule> &exclusions, bool includeSmartSuggestions,
                                               bool includeMatchExplanations,
                                               const zavik::CancellationToken &cancellation) const
{
    const QHash<QUuid, QStringList> settled = siblingSettledDestinations(rules, files);
    QList<RuleRun> runs;
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled) runs.append(makeRun(rule, settled.value(rule.id)));
    const QList<CompiledExclusion> globalExclusions = compile(exclusions);

    QList<OrganizationPlan> result;
    result.reserve(std::min<qsizetype>(files.size(), planCap));
    QHash<QString, bool> projectDirectoryCache;
    for (const FileRecord &file : files) {
        if (cancellation.isCancelled()) return {};
        if (result.size() >= planCap) break;
        const FileEvaluationContext context = evaluationContext(file);
        if (matches(file, context, globalExclusions)) continue;
        bool applied = false;
        for (const RuleRun &run : std::as_const(runs)) {
            if (cancellation.isCancelled()) return {};
            // Guards last: a file the rule does not match costs no path work.
            if (!matches(file, context, run.compiled) || matches(file, context, run.compiled.exclusions) ||
                isInTerminalDestination(run, context) || isUnderAny(context.parentDirectoryPath, run.settled))
                continue;
            QList<OrganizationPlan> filePlans = plans(file, run.compiled, includeMatchExplanations, true);
            if (run.copies && liesInOwnCopyDestination(filePlans, context)) continue;
            applied = true;
            if (result.size() < planCap) result.append(std::move(filePlans));
            if (run.compiled.rule.conflictStrategy == RuleConflictStrategy::stopAfterMatch) break;
        }
        if (!applied && includeSmartSuggestions) {
            std::optional<OrganizationPlan> suggestion = smartSuggestionPlan(file, context, projectDirectoryCache);
            if (suggestion && result.size() < planCap) result.append(std::move(*suggestion));
        }
    }
    applyFinalFilter(result);
    return result;
}

QList<OrganizationPlan> RuleEngine::buildPlans(const QList<FileRecord> &files, const OrganizationRule &rule,
                                               const QList<ExclusionRule> &exclusions,
                                               const QList<OrganizationRule> &allRules, bool includeMatchExplanations,
                                               const zavik::CancellationToken &cancellation) const
{
    if (!rule.isEnabled) return {};
    const QList<OrganizationRule> siblings = allRules.isEmpty() ? QList<OrganizationRule>{rule} : allRules;
    const RuleRun run = makeRun(rule, siblingSettledDestinations(siblings, files).value(rule.id));
    const QList<CompiledExclusion> globalExclusions = compile(exclusions);

    QList<OrganizationPlan> result;
    result.reserve(std::min<qsizetype>(files.size(), planCap));
    int budget = explanationBudget;
    for (const FileRecord &file : files) {
        if (cancellation.isCancelled()) return {};
        if (result.size() >= planCap) break;
        const FileEvaluationContext context = evaluationContext(file);
        if (matches(file, context, globalExclusions) || !matches(file, context, run.compiled) ||
            matches(file, context, run.compiled.exclusions) || isInTerminalDestination(run, context) ||
            isUnderAny(context.parentDirectoryPath, run.settled))
            continue;
        QList<OrganizationPlan> filePlans = plans(file, run.compiled, includeMatchExplanations && budget > 0, true);
        if (run.copies && liesInOwnCopyDestination(filePlans, context)) continue;
        // Explanations evaluate every condition, so the preview explains only its first unblocked plans.
        if (includeMatchExplanations)
            budget -= int(std::count_if(filePlans.cbegin(), filePlans.cend(),
                                        [](const OrganizationPlan &plan) { return !plan.isBlocked(); }));
        if (result.size() < planCap) result.append(std::move(filePlans));
    }
    applyFinalFilter(result);
    return result;
}
