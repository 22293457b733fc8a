#pragma once

#include <QDBusConnection>
#include <QList>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>

// One object of a program's accessibility tree, as a screen reader reaches it: the bus name of the
// program and the object's path there.
struct AccessibleNode {
    QString service;
    QString path;

    bool operator==(const AccessibleNode &) const = default;
};

// An object of the tree as it was read: what a screen reader says of it, and where it sits.
struct AccessibleEntry {
    AccessibleNode node;
    QString name;
    QString description;
    QString role; // the bus's role name: "push button", "check box", "list item", "text", "frame" …
    quint64 states = 0;
    int parent = -1; // index of the parent entry in its snapshot, -1 for the root

    bool isEnabled() const; // not greyed out: a press on it reaches the program
};

// The showing part of a tree below a root, read in one pass; the root comes first.
class AccessibleSnapshot {
public:
    QList<AccessibleEntry> entries;

    // Entries of that name (and role, when given), in tree order.
    QList<AccessibleEntry> named(const QString &name, const QString &role = {}) const;
    QList<AccessibleEntry> withRole(const QString &role) const;
    QString dump() const;
};

// What a screen reader sees of the programs on the desktop, through the desktop's accessibility bus:
// names, roles, states and places on screen of the windows and controls.
class AccessibilityBus {
public:
    // The bus the session's accessibility launcher hands out; nothing when the session has none.
    static std::optional<AccessibilityBus> connect();

    std::optional<AccessibleNode> application(const QString &name) const;
    // The showing objects below `root`. The questions of one level of the tree go out together, so that a
    // busy program answers them in one turn of its event loop.
    AccessibleSnapshot snapshot(const AccessibleNode &root) const;
    QRect extents(const AccessibleNode &node) const; // in screen coordinates

private:
    explicit AccessibilityBus(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QDBusConnection m_bus;
};
