/*
 * Keeps the paths of a BranchConnectors in step with the positions of its pill and target rows.
 * Attached targets enter a process-wide registry on construction and leave it on destruction; a
 * change of namespace or id is announced there under the namespace's name, and the connectors of
 * that name refresh. Movement is not announced, so refresh() also runs after each animation step
 * of the canvas's window. It recomputes the whole list and emits pathsChanged only when the result
 * differs.
 */
#include "ui/editor/branch_connectors.h"

#include <QHash>
#include <QQuickWindow>

namespace {

// Every live target, so that a branch finds the targets of its namespace wherever they sit in the tree.
class BranchTargetRegistry : public QObject {
    Q_OBJECT

public:
    static BranchTargetRegistry &shared()
    {
        static BranchTargetRegistry registry;
        return registry;
    }
    QList<BranchTargetAttached *> targets;

Q_SIGNALS:
    void namespaceChanged(const QString &name);
};

} // namespace

BranchTargetAttached::BranchTargetAttached(QObject *parent) : QObject(parent)
{
    BranchTargetRegistry::shared().targets.append(this);
}

BranchTargetAttached::~BranchTargetAttached()
{
    // Leaves the list before announcing: the signal makes the connectors refresh, and they would
    // otherwise still find this target while it is being destroyed.
    BranchTargetRegistry::shared().targets.removeOne(this);
    announce(m_namespace);
}

void BranchTargetAttached::setBranchNamespace(const QString &name)
{
    if (m_namespace == name) return;
    const QString before = std::exchange(m_namespace, name);
    Q_EMIT changed();
    // Both names are told: connectors of the old namespace drop this row, those of the new one
    // pick it up.
    announce(before);
    announce(name);
}

void BranchTargetAttached::setTargetId(const QString &id)
{
    if (m_targetId == id) return;
    m_targetId = id;
    Q_EMIT changed();
    announce(m_namespace);
}

void BranchTargetAttached::announce(const QString &name)
{
    if (!name.isEmpty()) Q_EMIT BranchTargetRegistry::shared().namespaceChanged(name);
}

BranchConnectors::BranchConnectors(QObject *parent) : QObject(parent)
{
    connect(&BranchTargetRegistry::shared(), &BranchTargetRegistry::namespaceChanged, this,
            [this](const QString &name) {
                if (name == m_namespace) refresh();
            });
}

void BranchConnectors::setBranchNamespace(const QString &name)
{
    if (m_namespace == name) return;
    m_namespace = name;
    Q_EMIT inputsChanged();
    refresh();
}

void BranchConnectors::setTitle(const QString &title)
{
    if (m_title == title) return;
    m_title = title;
    Q_EMIT inputsChanged();
    refresh();
}

void BranchConnectors::setPill(QQuickItem *pill)
{
    if (m_pill == pill) return;
    m_pill = pill;
    Q_EMIT inputsChanged();
    refresh();
}

void BranchConnectors::setCanvas(QQuickItem *canvas)
{
    if (m_canvas == canvas) return;
    disconnect(m_windowConnection);
    m_canvas = canvas;
    // The canvas may enter a window later or move to another one, so the per-frame connection is
    // rebuilt each time.
    if (canvas) m_windowConnection = connect(canvas, &QQuickItem::windowChanged, this, &BranchConnectors::followWindow);
    followWindow();
    Q_EMIT inputsChanged();
}

// Rows move with every layout pass and animation of their ancestors, which no signal of theirs reports;
// the window's animation step is the one moment after which every geometry is current.
void BranchConnectors::followWindow()
{
    disconnect(m_frameConnection);
    if (m_canvas && m_canvas->window())
        m_frameConnection = connect(m_canvas->window(), &QQuickWindow::afterAnimating, this, &BranchConnectors::refresh);
    refresh();
}

void BranchConnectors::refresh()
{
    QList<BranchPath> next;
    // A missing input leaves the new list empty, which clears the paths of before.
    if (!m_title.isEmpty() && m_pill && m_canvas && !m_namespace.isEmpty()) {
        const QRectF pill = m_pill->mapRectToItem(m_canvas, QRectF(0, 0, m_pill->width(), m_pill->height()));
        // One connector per id: a later registration under the same id replaces the earlier one.
        QHash<QString, QRectF> byId;
        for (BranchTargetAttached *target : BranchTargetRegistry::shared().targets) {
            QQuickItem *item = target->item();
            if (!item || target->branchNamespace() != m_namespace || !item->isVisible()) continue;
            byId.insert(target->targetId(), item->mapRectToItem(m_canvas, QRectF(0, 0, item->width(), item->height())));
        }
        // QHash keeps no useful order, so the rectangles are sorted by their vertical middle.
        QList<QRectF> rects = byId.values();
        std::ranges::sort(rects, {}, [](const QRectF &rect) { return rect.center().y(); });
        for (const QRectF &rect : rects)
            next.append(BranchPath::between(pill, rect));
    }
    // This runs on every frame, so an unchanged result must stay silent, or each frame would ask
    // for another repaint.
    if (next == m_branchPaths) return;
    m_branchPaths = std::move(next);
    Q_EMIT pathsChanged();
}

QStringList BranchConnectors::paths() const
{
    QStringList svg;
    for (const BranchPath &path : m_branchPaths)
        svg.append(path.svg());
    return svg;
}

#include "branch_connectors.moc"
