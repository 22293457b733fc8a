#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik;

// In path order, so that the same files give the same saved state.
QList<BackgroundRuleEvaluationCandidate> ZavikStore::backgroundCandidatesToSave() const
{
    QHash<QString, BackgroundRuleEvaluationCandidate> waiting =
        m_backgroundRuleCoordinator ? m_backgroundRuleCoordinator->candidatesNotHandedOn()
                                    : QHash<QString, BackgroundRuleEvaluationCandidate>();
    for (const BackgroundRuleEvaluationCandidate &candidate : m_restoredBackgroundCandidates) {
        const QString path = urlPath(standardizedFileURL(candidate.fileURL));
        if (!waiting.contains(path)) waiting.insert(path, candidate);
    }
    QList<BackgroundRuleEvaluationCandidate> candidates = waiting.values();
    std::ranges::sort(candidates, {}, [](const BackgroundRuleEvaluationCandidate &candidate) {
        return urlPath(candidate.fileURL);
    });
    return candidates;
}

// Nothing replays what happened before the quit, so the files that were waiting then are queued again,
// each with the kind it had. A file gone since, or one in a folder no longer watched, is dropped.
void ZavikStore::restoreBackgroundCandidates()
{
    const QList<BackgroundRuleEvaluationCandidate> restored = std::exchange(m_restoredBackgroundCandidates, {});
    if (!m_isBackgroundAutomationRunning) return;
    const QStringList folderPaths = enabledMonitoredFolderPaths();
    const FileManager files(m_dependencies.fileFaults);
    for (const BackgroundRuleEvaluationCandidate &candidate : restored) {
        const QUrl fileURL = standardizedFileURL(candidate.fileURL);
        if (!ScanReconciler::monitoredFolderPath(urlPath(fileURL), folderPaths) || !files.fileExists(urlPath(fileURL)))
            continue;
        scheduleBackgroundCandidate({fileURL, standardizedFileURL(candidate.folderURL), candidate.kind});
    }
}

// After the restart's scan the saved list lacks what that scan found, and the baseline no longer shows it.
void ZavikStore::saveStateIfWaitingCandidatesMoved()
{
    if (backgroundCandidatesToSave() != m_savedBackgroundCandidates) saveState();
}
