#pragma once

#include "model/sidebar_detail_cell.h"
#include "ui/sidebar/sidebar_calls.h"

// Where a detail card leads when it or its action row is pressed.
namespace SidebarCardActions {

// Overview: the main window's dashboard; review: the review queue; Trash: the Trash panel over the rules page,
// with the Trash read again (not awaited); disk: nowhere.
void perform(ZavikSidebarDetailCell cell, ZavikStore &store, const SidebarCalls &calls);

} // namespace SidebarCardActions
