#pragma once

#include <QQuickItem>

// An item by object name through the visual tree, which also holds the items repeaters make.
inline QQuickItem *find(QQuickItem *root, const char *name)
{
    if (root->objectName() == QLatin1String(name)) return root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        if (QQuickItem *found = find(child, name)) return found;
    return nullptr;
}
