#pragma once

// Where the user is in the main window, the settings window and the history page. None is stored.

#include "model/case_set.h"
#include "model/observable_cases.h"
#include "model/zavik_language.h"

#include <QString>

#include <optional>

template <> struct zavik::CaseTable<AppSection> {
    static constexpr const char *typeName = "AppSection";
    static constexpr std::array rawValues{"概览", "规则", "报告", "状态"};
};

template <> struct zavik::CaseTable<ZavikSettingsTab> {
    static constexpr const char *typeName = "ZavikSettingsTab";
    static constexpr std::array rawValues{"通用", "菜单栏", "侧边栏"};
};

template <> struct zavik::CaseTable<StatusDashboardTab> {
    static constexpr const char *typeName = "StatusDashboardTab";
    static constexpr std::array rawValues{"运行大盘", "操作历史"};
};

template <> struct zavik::CaseTable<OperationHistoryFilter> {
    static constexpr const char *typeName = "OperationHistoryFilter";
    static constexpr std::array rawValues{"全部", "后台", "可撤销", "可重做", "已锁定", "今日", "有快照"};
};

// The overview has no page of its own: it shows the rules.
AppSection visibleNavigationSection(AppSection section);

// A section named by its raw value or its case name, exactly; the overview stays the overview.
std::optional<AppSection> namedAppSection(const QString &name);

// A section named from outside the application, by raw value or by case name; the page then shown.
std::optional<AppSection> requestedNavigationSection(const QString &name);

QString localizedTitle(ZavikSettingsTab tab, ZavikLanguage language);
QString localizedTitle(OperationHistoryFilter filter, ZavikLanguage language);
