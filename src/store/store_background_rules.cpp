/*
 * Connects the store to the coordinator that decides when background rules are evaluated, and
 * passes scanned files on to it.
 */
#include "store/zavik_store.h"

using namespace zavik;

BackgroundRuleCoordinator &ZavikStore::backgroundRuleCoordinator()
{
    verifyStoreThread("backgroundRuleCoordinator");
    // Created on first use, with the clock and timer factory that m_dependencies holds at that
    // moment; later calls return the same object.
    if (!m_backgroundRuleCoordinator) {
        BackgroundRuleCoordinator::Surroundings surroundings;
        surroundings.now = m_dependencies.now;
        surroundings.makeTimer = m_dependencies.makeTimer;
        surroundings.runInBackground = [this](std::function<void()> work) { runInBackground(std::move(work)); };
        // Its own copy, read on the worker threads while the store's may be replaced.
        surroundings.sample = [scanner = *m_scanner](const QList<std::pair<QUrl, QUrl>> &filesAndFolders) {
            return scanner.records(filesAndFolders, false, false);
        };
        m_backgroundRuleCoordinator = std::make_unique<BackgroundRuleCoordinator>(*this, std::move(surroundings));
    }
    return *m_backgroundRuleCoordinator;
}

// Passes the trigger along unjudged, so what it means for the evaluation is up to the coordinator.
void ZavikStore::scheduleBackgroundEvaluationForScannedFiles(const QList<FileRecord> &files, ScanTrigger trigger)
{
    verifyStoreThread("scheduleBackgroundEvaluationForScannedFiles");
    backgroundRuleCoordinator().scheduleForScannedFiles(files, trigger);
}
