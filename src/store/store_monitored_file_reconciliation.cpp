#include "store/zavik_store.h"

// The folder monitoring work brings the file list up to date here for the paths the logs touched; until
// it does, the list catches up with the next scan.
void ZavikStore::reconcileMonitoredFilesAfterOperationLogs(const QList<OperationLog> &)
{
    verifyStoreThread("reconcileMonitoredFilesAfterOperationLogs");
}
