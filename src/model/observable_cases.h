#pragma once

#include "model/case_set.h"

#include <QObject>

// The sets of cases that store properties hold, in one meta-object namespace so that the views can read
// and write those properties and name their cases. The rest of the code uses the global aliases below.
namespace ZavikCases {
Q_NAMESPACE
// Views name a case with its set (AppSection.history, StatusDashboardTab.history): the same case name
// appears in more than one set.
Q_CLASSINFO("RegisterEnumClassesUnscoped", "false")

// The language setting: follow the system, or one of the eight interface languages.
enum class ZavikLanguage { system, english, simplifiedChinese, japanese, korean, french, german, italian, spanish };
Q_ENUM_NS(ZavikLanguage)

enum class AppSection { dashboard, rules, organize, history };
Q_ENUM_NS(AppSection)

enum class ZavikSettingsTab { general, menuBar, sidebar };
Q_ENUM_NS(ZavikSettingsTab)

enum class StatusDashboardTab { overview, history };
Q_ENUM_NS(StatusDashboardTab)

enum class OperationHistoryFilter { all, background, undoable, redoable, locked, today, snapshots };
Q_ENUM_NS(OperationHistoryFilter)

enum class ScheduledScanInterval { off, everyThirtyMinutes, hourly };
Q_ENUM_NS(ScheduledScanInterval)

// The screen edge the edge sidebar docks to.
enum class SidebarDockSide { left, right };
Q_ENUM_NS(SidebarDockSide)

// Cases hash by raw value wherever they are hashed.
using ::qHash;

} // namespace ZavikCases

using ZavikLanguage = ZavikCases::ZavikLanguage;
using AppSection = ZavikCases::AppSection;
using ZavikSettingsTab = ZavikCases::ZavikSettingsTab;
using StatusDashboardTab = ZavikCases::StatusDashboardTab;
using OperationHistoryFilter = ZavikCases::OperationHistoryFilter;
using ScheduledScanInterval = ZavikCases::ScheduledScanInterval;
using SidebarDockSide = ZavikCases::SidebarDockSide;
