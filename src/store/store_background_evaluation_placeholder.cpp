#include "store/zavik_store.h"

// The rule automation evaluates the changed files against the background rules here; until it does,
// their fresh records at least reach the file list.
void ZavikStore::evaluateBackgroundRules(const QList<FileRecord> &files)
{
    verifyStoreThread("evaluateBackgroundRules");
    applyIncrementalMonitoredFileChanges(files, {}, {});
}
