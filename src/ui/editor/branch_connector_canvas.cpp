/*
 * Strokes the paths of one BranchConnectors object: the setters and its pathsChanged signal only
 * schedule a repaint with update(), and paint() then reads the paths as they are at that moment.
 */
#include "ui/editor/branch_connector_canvas.h"

#include <QPainter>

BranchConnectorCanvas::BranchConnectorCanvas(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void BranchConnectorCanvas::setConnectors(BranchConnectors *connectors)
{
    if (m_connectors == connectors) return;
    // Without this the previous object's path changes would go on repainting this item.
    disconnect(m_pathsConnection);
    m_connectors = connectors;
    if (connectors)
        m_pathsConnection = connect(connectors, &BranchConnectors::pathsChanged, this, [this] { update(); });
    update();
    Q_EMIT connectorsChanged();
}

void BranchConnectorCanvas::setColor(const QColor &color)
{
    if (m_color == color) return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void BranchConnectorCanvas::paint(QPainter *painter)
{
    // The QPointer turns null when the connectors are destroyed, so nothing is drawn then.
    if (!m_connectors) return;
    QPen pen(m_color, 1.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    pen.setMiterLimit(10);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // Each connector is a path of its own: where rows share a trunk, their lines lie over each other there.
    for (const BranchPath &path : m_connectors->branchPaths())
        painter->drawPath(path.painterPath());
}
