#include "store/zavik_store.h"

// The rule automation evaluates the settled files against the background rules here; until it does,
// their fresh records at least reach the file list.
QFuture<void> ZavikStore::evaluateBackgroundRules(const QList<FileRecord> &files, const zavik::CancellationToken &)
{
    verifyStoreThread("evaluateBackgroundRules");
    applyIncrementalMonitoredFileChanges(files, {}, {});
    return QtFuture::makeReadyFuture();
}
