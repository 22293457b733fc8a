#pragma once

#include "model/case_set.h"

// The fixed texts looked up by key. The raw value is the case name.
enum class ZavikLocalizationKey {
    dashboard, rules, organize, history, settings, close, ok, unableToCompleteOperation, general, menuBar,
    language, languageDetail, languageSystem, fullDiskAccess, fullDiskAccessDetail, openSettings, skipIntroPage,
    rescan, run, menuBarResident, menuBarResidentDetail, launchAtLogin, healthStatus, healthStatusDetail, enabled,
    quickActions, quickActionsDetail, defaultValue, scheduledOff, scheduledThirtyMinutes, scheduledHourly,
    scheduledScan, scheduledScanDetail, statusOverview, statusHistory, filterAll, filterBackground, filterUndoable,
    filterRedoable, filterLocked, filterToday, filterSnapshots, stopZavik, startZavik, scanFolders, viewLogs,
    undoLast, openZavik, running, stopped, outcomeCompleted, outcomeFailed, outcomeSkipped, outcomeInterrupted,
};

template <> struct zavik::CaseTable<ZavikLocalizationKey> {
    static constexpr const char *typeName = "ZavikLocalizationKey";
    static constexpr std::array rawValues{
        "dashboard", "rules", "organize", "history", "settings", "close", "ok", "unableToCompleteOperation", "general",
        "menuBar", "language", "languageDetail", "languageSystem", "fullDiskAccess", "fullDiskAccessDetail",
        "openSettings", "skipIntroPage", "rescan", "run", "menuBarResident", "menuBarResidentDetail", "launchAtLogin",
        "healthStatus", "healthStatusDetail", "enabled", "quickActions", "quickActionsDetail", "defaultValue",
        "scheduledOff", "scheduledThirtyMinutes", "scheduledHourly", "scheduledScan", "scheduledScanDetail",
        "statusOverview", "statusHistory", "filterAll", "filterBackground", "filterUndoable", "filterRedoable",
        "filterLocked", "filterToday", "filterSnapshots", "stopZavik", "startZavik", "scanFolders", "viewLogs",
        "undoLast", "openZavik", "running", "stopped", "outcomeCompleted", "outcomeFailed", "outcomeSkipped",
        "outcomeInterrupted",
    };
};
static_assert(zavik::CaseTable<ZavikLocalizationKey>::rawValues.size() == 54);
