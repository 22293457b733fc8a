/*
 * Turns a pressed card into its effects: for the Trash a change and a refresh in the store, then a
 * section of the main window.
 */
#include "ui/sidebar/sidebar_card_actions.h"

namespace SidebarCardActions {

void perform(ZavikSidebarDetailCell cell, ZavikStore &store, const SidebarCalls &calls)
{
    // showMainWindow has no default, and calling an empty std::function throws.
    const auto show = [&calls](AppSection section) {
        if (calls.showMainWindow) calls.showMainWindow(section);
    };
    switch (cell) {
    case ZavikSidebarDetailCell::overview:
        return show(AppSection::dashboard);
    case ZavikSidebarDetailCell::review:
        return show(AppSection::organize);
    case ZavikSidebarDetailCell::trash:
        // Set only when unset, so observers see one change.
        if (!store.isTrashPanelPresented()) store.setIsTrashPanelPresented(true);
        // Called without a test, as it has a default; whoever replaces it must supply something
        // callable.
        calls.refreshTrashRecords(store);
        return show(AppSection::rules);
    case ZavikSidebarDetailCell::disk:
        return;
    }
}

} // namespace SidebarCardActions
