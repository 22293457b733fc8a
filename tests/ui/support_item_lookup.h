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

// Every item of that object name below `root`, in the item tree's order.
inline QList<QQuickItem *> descendants(QQuickItem *root, const char *name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == QString::fromUtf8(name)) found.append(item);
        found.append(descendants(item, name));
    }
    return found;
}

// The item's centre, in the window.
inline QPoint centreOf(QQuickItem *item)
{
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// Where a list view's highlight stands (0 without one).
inline qreal highlightYOf(QQuickItem *list)
{
    const auto *highlight = list->property("highlightItem").value<QQuickItem *>();
    return highlight ? highlight->y() : 0.0;
}
