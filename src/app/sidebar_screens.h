#pragma once

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// One screen as the sidebar places itself on it, in Qt's global coordinates (y down).
struct SidebarScreen {
    QString name;
    QRectF geometry;
    QRectF availableGeometry;

    bool operator==(const SidebarScreen &) const = default;
};

// The screens in the window system's order, with the one that holds the focused window and the primary.
struct SidebarScreenList {
    QList<SidebarScreen> screens;
    std::optional<qsizetype> focused;
    std::optional<qsizetype> primary;

    // The focused window's screen, else the primary, else the first; none without screens.
    std::optional<SidebarScreen> forPlacement() const;
    // The first screen whose full geometry holds the point.
    std::optional<SidebarScreen> containing(const QPointF &point) const;

    // The screens Qt knows now.
    static SidebarScreenList current();
};

// A screen's stored number: a 31-bit FNV-1a hash of its name, the same for the same output across runs.
int sidebarScreenNumber(const QString &screenName);
