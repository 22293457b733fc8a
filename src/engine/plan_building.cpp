#include "engine/plan_paths.h"
#include "engine/rule_engine.h"
#include "engine/rule_value_check.h"

#include "model/standardized_path.h"
#include "platform/folder_keys.h"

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

// Where a file lies, by the keys of its folder and of its watched folder.
struct FilePlace {
    QString folder;
    QString watched;
};

// Whether a file in `directoryPath` already lies where its rule puts files: in that folder or anywhere
// below it, where the user may have sorted further by hand. A destination that is the watched folder, or
// holds it, counts for itself alone: below it lie the very files the rule is there to sort. All three are
// folder keys, so a folder counts however the rule or the watched folder spells it.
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
bool liesInOwnCopyDestination(const QList<OrganizationPlan> &plans, const FilePlace &place, zavik::FolderKeys &keys)
{
    for (const OrganizationPlan &plan : plans) {
        if (plan.actionKind != RuleActionKind::copyToFolder) continue;
        const QString folder = keys.key(pathKey(parentFolder(plan.destinationURL)));
        if (folder != place.watched && liesInOwnDestination(place.folder, folder, place.watched)) return true;
    }
    return false;
}

} // namespace

// Where a file lies as the file system knows it: the keys of its folder and of its watched folder, looked up
// when a guard first needs them.
class RuleEngine::FilePlaceLookup {
public:
    FilePlaceLookup(const FileEvaluationContext &context, zavik::FolderKeys &keys) : m_context(context), m_keys(keys) {}
    const FilePlace &operator()()
    {
        if (!m_place)
            m_place = FilePlace{m_keys.key(m_context.parentDirectoryPath), m_keys.key(m_context.monitoredFolderPath)};
        return *m_place;
    }

private:
    const FileEvaluationContext &m_context;
    zavik::FolderKeys &m_keys;
    std::optional<FilePlace> m_place;
};

// One rule's compiled form with what the guards need of it, worked out once per call. Folders are keys.
struct RuleEngine::RuleRun {
    CompiledRule compiled;
    QSet<QString> settled;
    std::optional<RuleActionStep> terminalStep;
    QString terminalDefault;
    std::optional<QString> absoluteTerminalPath;          // when the terminal step's value is absolute
    mutable QHash<QString, QString> terminalByFolderPath; // relative values, per watched folder
    bool copies = false;                                  // some step copies: the copy guard applies
};

RuleEngine::RuleRun RuleEngine::makeRun(const OrganizationRule &rule, const QStringList &settled,
                                        zavik::FolderKeys &keys) const
{
    RuleRun run{compile(rule), QSet<QString>(settled.cbegin(), settled.cend()), {}, {}, {}, {}};
    const QList<RuleActionStep> pipeline = actionPipeline(rule);
    run.copies = std::ranges::any_of(pipeline, [](const RuleActionStep &step) {
        return step.kind == RuleActionKind::copyToFolder;
    });
    run.terminalStep = terminalStep(pipeline);
    if (run.terminalStep) run.terminalDefault = defaultFolder(run.terminalStep->kind);
    if (run.terminalStep)
        if (const std::optional<QString> absolute = absoluteFolderPath(run.terminalStep->value))
            run.absoluteTerminalPath = keys.key(pathKey(*absolute));
    return run;
}

// The terminal guard of a prepared run. A relative destination depends only on the watched folder, so
// it is resolved once per folder (standardizing the folder first changes nothing: both are lexical).
bool RuleEngine::isInTerminalDestination(const RuleRun &run, const FileEvaluationContext &context,
                                         FilePlaceLookup &place, zavik::FolderKeys &keys) const
{
    if (!run.terminalStep) return false;
    if (run.absoluteTerminalPath)
        return liesInOwnDestination(place().folder, *run.absoluteTerminalPath, place().watched);
    auto cached = run.terminalByFolderPath.constFind(context.monitoredFolderPath);
    if (cached == run.terminalByFolderPath.cend())
        cached = run.terminalByFolderPath.insert(
            context.monitoredFolderPath,
            keys.key(pathKey(resolvedDestinationFolder(
                run.terminalStep->value, QUrl::fromLocalFile(context.monitoredFolderPath), run.terminalDefault))));
    return liesInOwnDestination(place().folder, cached.value(), place().watched);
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

QStringList RuleEngine::settledDestinationPaths(const OrganizationRule &rule, const QStringList &monitoredFolderPaths,
                                                zavik::FolderKeys &keys) const
{
    QStringList result;
    if (monitoredFolderPaths.isEmpty()) return result;
    // Every watched folder and every folder that holds one: none of them may settle files.
    QSet<QString> holders;
    for (QString path : monitoredFolderPaths) {
        path = keys.key(path);
        while (!path.isEmpty() && !holders.contains(path)) {
            holders.insert(path);
            const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
            if (slash < 0) break;
            path.truncate(slash);
        }
    }
    QSet<QString> seen;
    const auto keep = [&](const QString &folder) {
        const QString path = keys.key(folder);
        if (path.isEmpty() || path == QLatin1String("/") || holders.contains(path) || seen.contains(path)) return;
        seen.insert(path);
        result.append(path);
    };
    // Resolved on the standardized folder paths directly: the same folders as resolving against the folder
    // URLs, without building a URL per watched folder.
    const auto resolvedAgainst = [](const QString &folder, const QString &relative) {
        if (relative.isEmpty()) return folder;
        return pathKey(folder == QLatin1String("/") ? folder + relative : folder + QLatin1Char('/') + relative);
    };
    // A copy is made where earlier moves of the pipeline leave the file; planning stops at a step its row
    // marks, and so do the copies, which are made only by steps that run.
    QStringList copyBases = monitoredFolderPaths;
    bool runs = true;
    for (const RuleActionStep &step : actionPipeline(rule)) {
        runs = runs && actionStepRuns(step.kind, step.value);
        const bool copies = step.kind == RuleActionKind::copyToFolder;
        if (!isMoveOrArchive(step.kind) && !(copies && runs)) continue;
        if (const std::optional<QString> absolute = absoluteFolderPath(step.value)) {
            const QString folder = pathKey(*absolute);
            keep(folder);
            if (!copies && runs) copyBases = {folder};
            continue;
        }
        QString relative = relativeFolderValue(step.value);
        if (relative.isEmpty()) relative = defaultFolder(step.kind);
        if (copies) {
            for (const QString &base : std::as_const(copyBases))
                keep(resolvedAgainst(base, relative));
            continue;
        }
        for (const QString &monitored : monitoredFolderPaths)
            keep(resolvedAgainst(monitored, relative));
        if (runs)
            for (QString &base : copyBases)
                base = resolvedAgainst(base, relative);
    }
    return result;
}

QHash<QUuid, QStringList> RuleEngine::siblingSettledDestinations(const QList<OrganizationRule> &rules,
                                                                 const QList<FileRecord> &files) const
{
    zavik::FolderKeys keys(m_fileSystemName);
    return siblingSettledDestinations(rules, files, keys);
}

QHash<QUuid, QStringList> RuleEngine::siblingSettledDestinations(const QList<OrganizationRule> &rules,
                                                                 const QList<FileRecord> &files,
                                                                 zavik::FolderKeys &keys) const
{
    const QStringList monitored = monitoredFolderPaths(files);
    QList<std::pair<QUuid, QStringList>> destinations;
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled) destinations.append({rule.id, settledDestinationPaths(rule, monitored, keys)});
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
    zavik::FolderKeys keys(m_fileSystemName);
    return liesInOwnDestination(
        keys.key(currentDirectoryPath),
        keys.key(pathKey(resolvedDestinationFolder(step->value, file.folderURL, defaultFolder(step->kind)))),
        keys.key(pathKey(file.folderURL)));
}

QList<OrganizationPlan> RuleEngine::buildPlans(const QList<FileRecord> &files, const QList<OrganizationRule> &rules,
                                               const QList<ExclusionRule> &exclusions, bool includeSmartSuggestions,
                                               bool includeMatchExplanations,
                                               const zavik::CancellationToken &cancellation) const
{
    zavik::FolderKeys keys(m_fileSystemName);
    const QHash<QUuid, QStringList> settled = siblingSettledDestinations(rules, files, keys);
    QList<RuleRun> runs;
    for (const OrganizationRule &rule : rules)
        if (rule.isEnabled) runs.append(makeRun(rule, settled.value(rule.id), keys));
    const QList<CompiledExclusion> globalExclusions = compile(exclusions);

    QList<OrganizationPlan> result;
    result.reserve(std::min<qsizetype>(files.size(), planCap));
    QHash<QString, bool> projectDirectoryCache;
    for (const FileRecord &file : files) {
        if (cancellation.isCancelled()) return {};
        if (result.size() >= planCap) break;
        const FileEvaluationContext context = evaluationContext(file);
        if (matches(file, context, globalExclusions)) continue;
        FilePlaceLookup place(context, keys);
        bool applied = false;
        for (const RuleRun &run : std::as_const(runs)) {
            if (cancellation.isCancelled()) return {};
            // Guards last: a file the rule does not match costs no path work.
            if (!matches(file, context, run.compiled) || matches(file, context, run.compiled.exclusions)) continue;
            // A file in the rule's own destination is where the rule puts it: the rule has done its work, so
            // no suggestion takes the file away again, yet later rules still see it.
            if (isInTerminalDestination(run, context, place, keys)) {
                applied = true;
                continue;
            }
            if (isUnderAny(place().folder, run.settled)) continue;
            QList<OrganizationPlan> filePlans = plans(file, run.compiled, includeMatchExplanations, true, &keys);
            applied = true;
            if (run.copies && liesInOwnCopyDestination(filePlans, place(), keys)) continue;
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
    zavik::FolderKeys keys(m_fileSystemName);
    const RuleRun run = makeRun(rule, siblingSettledDestinations(siblings, files, keys).value(rule.id), keys);
    const QList<CompiledExclusion> globalExclusions = compile(exclusions);

    QList<OrganizationPlan> result;
    result.reserve(std::min<qsizetype>(files.size(), planCap));
    int budget = explanationBudget;
    for (const FileRecord &file : files) {
        if (cancellation.isCancelled()) return {};
        if (result.size() >= planCap) break;
        const FileEvaluationContext context = evaluationContext(file);
        FilePlaceLookup place(context, keys);
        if (matches(file, context, globalExclusions) || !matches(file, context, run.compiled) ||
            matches(file, context, run.compiled.exclusions) || isInTerminalDestination(run, context, place, keys) ||
            isUnderAny(place().folder, run.settled))
            continue;
        QList<OrganizationPlan> filePlans =
            plans(file, run.compiled, includeMatchExplanations && budget > 0, true, &keys);
        if (run.copies && liesInOwnCopyDestination(filePlans, place(), keys)) continue;
        // Explanations evaluate every condition, so the preview explains only its first unblocked plans.
        if (includeMatchExplanations)
            budget -= int(std::count_if(filePlans.cbegin(), filePlans.cend(),
                                        [](const OrganizationPlan &plan) { return !plan.isBlocked(); }));
        if (result.size() < planCap) result.append(std::move(filePlans));
    }
    applyFinalFilter(result);
    return result;
}
