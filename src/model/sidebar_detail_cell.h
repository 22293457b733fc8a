#pragma once

#include <QObject>

// The sidebar's four ring cells; a case's position is its cell index in the sidebar's geometry.
namespace ZavikSidebarCases {
Q_NAMESPACE
enum class ZavikSidebarDetailCell { overview, review, trash, disk };
Q_ENUM_NS(ZavikSidebarDetailCell)
} // namespace ZavikSidebarCases

using ZavikSidebarDetailCell = ZavikSidebarCases::ZavikSidebarDetailCell;
