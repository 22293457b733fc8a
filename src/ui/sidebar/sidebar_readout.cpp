/*
 * Holds the sidebar's number rules as functions without state: sizes become fractions, fractions
 * become colours and percentages, and one readout is chosen for the resting sidebar. An empty
 * fraction means that there is nothing to measure against.
 */
#include "ui/sidebar/sidebar_readout.h"

#include "ui/sidebar/edge_palette.h"

#include <algorithm>
#include <cmath>

namespace SidebarReadouts {

namespace {
// Also the point where ringColor() turns critical, for the disk's ring too. A disk at 0.85 thus
// has a critical ring, yet does not claim the readout until 0.9.
constexpr double trashCriticalFraction = 0.8;
constexpr double diskCriticalFraction = 0.9;
constexpr double orbDragDistance = 4;
} // namespace

SidebarRestReadout restReadout(const SidebarReadoutInputs &inputs)
{
    using Kind = SidebarRestReadout::Kind;
    // The first match wins, so the order is the priority. With an activity count of 0, 3 plans and
    // the Trash at 0.95, the result is pending with 3.
    if (inputs.activityCount && *inputs.activityCount >= 1) return {Kind::justOrganized, double(*inputs.activityCount)};
    if (inputs.planCount > 0) return {Kind::pending, double(inputs.planCount)};
    if (inputs.trashFraction && *inputs.trashFraction >= trashCriticalFraction)
        return {Kind::trashCritical, *inputs.trashFraction};
    if (inputs.diskFraction && *inputs.diskFraction >= diskCriticalFraction)
        return {Kind::diskCritical, *inputs.diskFraction};
    return {Kind::today, double(inputs.todayItems)};
}

QString percentText(double fraction)
{
    // Rounds to the nearest whole, so 0.796 shows as 80% while still below the 0.8 threshold.
    return QString::number(qint64(std::round(fraction * 100))) + u'%';
}

QString restValue(const SidebarRestReadout &readout)
{
    switch (readout.kind) {
    case SidebarRestReadout::Kind::justOrganized:
        return u'+' + QString::number(qint64(readout.value));
    case SidebarRestReadout::Kind::pending:
    case SidebarRestReadout::Kind::today:
        return QString::number(qint64(readout.value));
    case SidebarRestReadout::Kind::trashCritical:
    case SidebarRestReadout::Kind::diskCritical:
        return percentText(readout.value);
    }
    // Reached only by a value outside the enum. With no default case, compilers can warn when a
    // new kind is not handled.
    return {};
}

QString restLabelSource(SidebarRestReadout::Kind kind)
{
    switch (kind) {
    case SidebarRestReadout::Kind::justOrganized:
        // A source text; SidebarPresentation::restLabel() translates it.
        return QStringLiteral("刚刚整理");
    case SidebarRestReadout::Kind::pending:
        return QStringLiteral("待确认整理");
    case SidebarRestReadout::Kind::trashCritical:
        return QStringLiteral("废纸篓");
    case SidebarRestReadout::Kind::diskCritical:
        return QStringLiteral("磁盘");
    case SidebarRestReadout::Kind::today:
        return QStringLiteral("今日整理");
    }
    return {};
}

QColor restValueColor(const SidebarRestReadout &readout)
{
    switch (readout.kind) {
    case SidebarRestReadout::Kind::justOrganized:
    case SidebarRestReadout::Kind::pending:
        return EdgePalette::accent();
    case SidebarRestReadout::Kind::trashCritical:
    case SidebarRestReadout::Kind::diskCritical:
        return EdgePalette::ringCritical();
    case SidebarRestReadout::Kind::today:
        // A day with nothing organised is dimmed.
        return readout.value < 1 ? EdgePalette::inkSecondary() : EdgePalette::inkPrimary();
    }
    return {};
}

std::optional<double> trashFraction(qint64 trashBytes, std::optional<qint64> policyLimit, qint64 volumeTotal)
{
    const qint64 limit = policyLimit.value_or(volumeTotal);
    // Keeps a zero limit out of the division.
    if (limit < 1) return std::nullopt;
    // 3 GB against a limit of 4 GB gives 0.75; 5 GB is capped at 1.
    return std::min(double(trashBytes) / double(limit), 1.0);
}

std::optional<double> diskFraction(qint64 total, qint64 available)
{
    if (total < 1) return std::nullopt;
    // A total of 500 with 125 available gives 0.75. More available than the total would go
    // negative and is held at 0.
    return std::clamp(double(total - available) / double(total), 0.0, 1.0);
}

QColor ringColor(double fraction)
{
    if (fraction < 0.5) return EdgePalette::ringAdequate();
    if (fraction < trashCriticalFraction) return EdgePalette::ringWatch();
    return EdgePalette::ringCritical();
}

bool isOrbDrag(double dx, double dy)
{
    // Straight-line distance: (3, 3) is about 4.2 and drags, (2, 3) is about 3.6 and does not.
    return std::hypot(dx, dy) >= orbDragDistance;
}

} // namespace SidebarReadouts
