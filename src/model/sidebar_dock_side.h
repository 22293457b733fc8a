#pragma once

#include "model/case_set.h"

// The screen edge the edge sidebar docks to.
enum class SidebarDockSide { left, right };

template <> struct zavik::CaseTable<SidebarDockSide> {
    static constexpr const char *typeName = "SidebarDockSide";
    static constexpr std::array rawValues{"left", "right"};
};
