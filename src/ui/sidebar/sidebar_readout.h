#pragma once

#include <QColor>
#include <QString>

#include <optional>

// The collapsed sidebar's one-line readout: the most important thing to know right now.
struct SidebarRestReadout {
    enum class Kind { justOrganized, pending, trashCritical, diskCritical, today };
    Kind kind = Kind::today;
    double value = 0; // a count, or a fraction for the two critical cases

    bool operator==(const SidebarRestReadout &) const = default;
};

// What the readout is chosen from.
struct SidebarReadoutInputs {
    std::optional<int> activityCount;
    qsizetype planCount = 0;
    std::optional<double> trashFraction;
    std::optional<double> diskFraction;
    qint64 todayItems = 0;
};

namespace SidebarReadouts {

// Just organised, then pending review, Trash from 80 %, disk from 90 %, else today's count.
SidebarRestReadout restReadout(const SidebarReadoutInputs &inputs);
// "+3", "5", "85%".
QString restValue(const SidebarRestReadout &readout);
// The label's source phrase.
QString restLabelSource(SidebarRestReadout::Kind kind);
QColor restValueColor(const SidebarRestReadout &readout);

// Trash size over its limit (the policy's when on, else the volume), capped at 1; none below a 1-byte limit.
std::optional<double> trashFraction(qint64 trashBytes, std::optional<qint64> policyLimit, qint64 volumeTotal);
// The used share of the volume, 0…1; none while its size is unknown.
std::optional<double> diskFraction(qint64 total, qint64 available);
// A fraction as a rounded percent: "80%".
QString percentText(double fraction);
// Adequate below 0.5, watch below 0.8, critical from 0.8.
QColor ringColor(double fraction);
// An orb gesture moves the sidebar once it has travelled 4 points; less is a click.
bool isOrbDrag(double dx, double dy);

} // namespace SidebarReadouts
