#pragma once

// Branch connectors for QML. A row marks itself as an end point with the attached properties
// `BranchTarget.branchNamespace` and `BranchTarget.targetId`; a `BranchConnectors` of the same namespace
// maps every such row and its relation pill into its canvas and offers one SVG path per row, sorted
// top to bottom. Namespaces keep nested branches apart: a group inside the WHEN branch draws only its own.

#include "ui/editor/branch_path.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

class BranchTargetAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString branchNamespace READ branchNamespace WRITE setBranchNamespace NOTIFY changed)
    Q_PROPERTY(QString targetId READ targetId WRITE setTargetId NOTIFY changed)

public:
    explicit BranchTargetAttached(QObject *parent);
    ~BranchTargetAttached() override;

    QString branchNamespace() const { return m_namespace; }
    void setBranchNamespace(const QString &name);
    QString targetId() const { return m_targetId; }
    void setTargetId(const QString &id);
    QQuickItem *item() const { return qobject_cast<QQuickItem *>(parent()); }

Q_SIGNALS:
    void changed();

private:
    void announce(const QString &name);

    QString m_namespace;
    QString m_targetId;
};

class BranchTarget : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("BranchTarget is an attached property.")
    QML_ATTACHED(BranchTargetAttached)

public:
    static BranchTargetAttached *qmlAttachedProperties(QObject *object) { return new BranchTargetAttached(object); }
};

class BranchConnectors : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString branchNamespace READ branchNamespace WRITE setBranchNamespace NOTIFY inputsChanged)
    // No title: no pill, no connectors.
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY inputsChanged)
    Q_PROPERTY(QQuickItem *pill READ pill WRITE setPill NOTIFY inputsChanged)
    // The item the paths are drawn in; its coordinate space is theirs.
    Q_PROPERTY(QQuickItem *canvas READ canvas WRITE setCanvas NOTIFY inputsChanged)
    Q_PROPERTY(QStringList paths READ paths NOTIFY pathsChanged)

public:
    explicit BranchConnectors(QObject *parent = nullptr);

    QString branchNamespace() const { return m_namespace; }
    void setBranchNamespace(const QString &name);
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QQuickItem *pill() const { return m_pill; }
    void setPill(QQuickItem *pill);
    QQuickItem *canvas() const { return m_canvas; }
    void setCanvas(QQuickItem *canvas);
    // The connectors top to bottom, drawable and as SVG path data.
    const QList<BranchPath> &branchPaths() const { return m_branchPaths; }
    QStringList paths() const;

    // Maps the pill and the targets again; runs by itself after every animation step of the window.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void inputsChanged();
    void pathsChanged();

private:
    void followWindow();

    QString m_namespace;
    QString m_title;
    QPointer<QQuickItem> m_pill;
    QPointer<QQuickItem> m_canvas;
    QList<BranchPath> m_branchPaths;
    QMetaObject::Connection m_windowConnection, m_frameConnection;
};
