#include "store/zavik_store.h"

// The card hands back the id it was shown with: a close pressed as a newer run's toast replaces it must
// not take the newer toast, and its undo offer, with it.
void ZavikStore::dismissUndoToast(const QUuid &shownToastID)
{
    verifyStoreThread("dismissUndoToast");
    if (!m_undoToast || m_undoToast->id != shownToastID) return;
    // The hide timer goes first, so it cannot clear a toast shown after this one.
    if (m_undoToastTask) m_undoToastTask->cancel();
    m_undoToastTask.reset();
    setUndoToast(std::nullopt);
}

// A user reaching for the undo must find it still there: while held no hide task waits.
void ZavikStore::holdUndoToast(const QUuid &shownToastID, bool isHeld)
{
    verifyStoreThread("holdUndoToast");
    if (!m_undoToast || m_undoToast->id != shownToastID) return;
    if (m_undoToastTask) m_undoToastTask->cancel();
    m_undoToastTask.reset();
    if (!isHeld && m_undoToastKeptForUndoID != shownToastID) scheduleUndoToastHide();
}
