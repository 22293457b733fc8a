#pragma once

// Why a scan ran. The store keeps the latest; it is never stored.

#include "model/case_set.h"
#include "model/zavik_language.h"

enum class ScanTrigger { manual, launch, scheduled, finder, folderChange, shortcuts, stateRefresh, initialIndex };

template <> struct zavik::CaseTable<ScanTrigger> {
    static constexpr const char *typeName = "ScanTrigger";
    static constexpr std::array rawValues{"手动扫描",     "启动扫描", "定时扫描", "Finder 触发",
                                          "目录变动复查", "快捷指令", "状态刷新", "建立索引"};
};

// The source phrase of the trigger's title: the raw value, except for scheduled scans.
QString titleSourcePhrase(ScanTrigger trigger);

QString localizedTitle(ScanTrigger trigger, ZavikLanguage language);

// Announces that background automation was started or stopped.
const QString &zavikBackgroundAutomationStateDidChange();
