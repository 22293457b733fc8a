#pragma once

#include "model/navigation_types.h"
#include "store/zavik_store.h"

#include <functional>

// The windows and store operations the sidebar's cards reach. The views cannot include the program, so the
// program sets its windows' calls once at start; views built without it (view tests) find calls that show
// nothing, and tests hand in recorders.
struct SidebarCalls {
    std::function<void(AppSection)> showMainWindow;
    std::function<void(OperationHistoryFilter)> showHistoryPanel;
    // The sidebar controller's: the activity card goes away.
    std::function<void()> dismissActivity;
    std::function<void(ZavikStore &)> undoLast = [](ZavikStore &s) { s.undoLast(); };
    std::function<bool(ZavikStore &, const QUuid &)> undoLatestTransaction = [](ZavikStore &s, const QUuid &id) {
        return s.undoLatestTransaction(id);
    };
    std::function<void(ZavikStore &, const QSet<QUuid> &, bool)> setRulesEnabled =
        [](ZavikStore &s, const QSet<QUuid> &ids, bool isEnabled) { s.setRulesEnabled(ids, isEnabled); };
    // Started and not awaited: the card's figures follow when the store publishes the records.
    std::function<void(ZavikStore &)> refreshTrashRecords = [](ZavikStore &s) { s.refreshTrashRecordsNow(false); };

    // The program's calls.
    static SidebarCalls &program();
};
