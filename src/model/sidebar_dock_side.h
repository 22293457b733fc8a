#pragma once

#include "model/case_set.h"
#include "model/observable_cases.h"

template <> struct zavik::CaseTable<SidebarDockSide> {
    static constexpr const char *typeName = "SidebarDockSide";
    static constexpr std::array rawValues{"left", "right"};
};
