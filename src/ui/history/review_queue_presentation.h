#pragma once

#include "model/organization_plan.h"
#include "store/zavik_store.h"
#include "ui/kit/keyed_list_model.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The review queue page's decisions: the ticked plans, the counts, which buttons are enabled and what
// they do. The selection holds ids, never plans, and is never pruned: a tick on a plan that a refresh
// replaced stays until a button empties the set.
class ReviewQueuePresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(RecordListModelBase *plans READ plansModel CONSTANT)
    Q_PROPERTY(int planCount READ planCount NOTIFY changed)
    Q_PROPERTY(int blockedCount READ blockedCount NOTIFY changed)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY changed)
    Q_PROPERTY(bool canSelectAll READ canSelectAll NOTIFY changed)
    Q_PROPERTY(bool canRemoveSelected READ canRemoveSelected NOTIFY changed)
    Q_PROPERTY(bool canRunSelected READ canRunSelected NOTIFY changed)
    Q_PROPERTY(bool canRun READ canRun NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    Q_PROPERTY(QString blockedText READ blockedText NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    // The store operations the buttons call; tests hand in their own to see the calls.
    struct StoreCalls {
        std::function<void(ZavikStore &, const QSet<QUuid> &)> removePlans = [](ZavikStore &s, const QSet<QUuid> &ids) {
            s.removePlans(ids);
        };
        std::function<void(ZavikStore &, const QList<OrganizationPlan> &)> applyPlansInternal =
            [](ZavikStore &s, const QList<OrganizationPlan> &plans) { s.applyPlansInternal(plans); };
        std::function<void(ZavikStore &, std::optional<int>)> requestApplyCurrentPlans =
            [](ZavikStore &s, std::optional<int> limit) { s.requestApplyCurrentPlans(limit); };
        std::function<void(ZavikStore &)> confirmPendingApply = [](ZavikStore &s) { s.confirmPendingApply(); };
        std::function<void(ZavikStore &, const QUuid &, bool)> setNewFolderHoldReleased =
            [](ZavikStore &s, const QUuid &id, bool released) { s.setNewFolderHoldReleased(id, released); };
        std::function<void(ZavikStore &, const QSet<QUuid> &)> releaseNewFolderHolds =
            [](ZavikStore &s, const QSet<QUuid> &ids) { s.setNewFolderHoldsReleased(ids, true); };
    };

    explicit ReviewQueuePresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    void setStoreCalls(StoreCalls calls) { m_calls = std::move(calls); }

    RecordListModelBase *plansModel() const { return m_model; }
    int planCount() const;
    int blockedCount() const;
    int selectedCount() const { return int(m_selected.size()); }
    const QSet<QUuid> &selectedPlanIDs() const { return m_selected; }
    bool isSelected(const QUuid &id) const { return m_selected.contains(id); }

    bool canSelectAll() const { return planCount() > 0; }
    bool canRemoveSelected() const { return !m_selected.isEmpty(); }
    bool canRunSelected() const { return !m_selected.isEmpty(); }
    bool canRun() const { return planCount() > 0; }

    QString countText() const;
    // The held plans by what holds them, each cause with a count: empty while nothing is held.
    QString blockedText() const;
    // The page's fixed texts by role: title, refresh, selectAll, removeSelected, runSelected, run,
    // emptyTitle, emptyMessage, removeHelp.
    QVariantMap texts() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void removeSelected();
    Q_INVOKABLE void runSelected();
    Q_INVOKABLE void run();
    Q_INVOKABLE void toggle(const QString &planID);
    Q_INVOKABLE void removePlan(const QString &planID);
    // A plan held because its folder is new is released, so that it runs with the others; a released one
    // is held again.
    Q_INVOKABLE void toggleHold(const QString &planID);
    // Every plan held because its folder is new, in the folder of this one, released at once: each by its
    // own release, so that its box holds it again alone.
    Q_INVOKABLE void releaseFolder(const QString &planID);

    // The reason the row shows: the plan's own, or, for a ticked plan that follows an unticked (or held)
    // step of its pipeline, that an earlier step does not run: Run Selected holds it with that step.
    QString blockReason(const OrganizationPlan &plan) const;

    // The row's hold box: "held" (ticked, skipped), "released" (unticked, will run) or empty (no box), its
    // label and its help.
    QString holdState(const OrganizationPlan &plan) const;
    QString holdText(const OrganizationPlan &plan) const;
    QString holdHelp(const OrganizationPlan &plan) const;
    // Beside a held row's box while its folder holds other files as new: the release of them all, and its
    // help; empty: no such release.
    QString folderReleaseText(const OrganizationPlan &plan) const;
    QString folderReleaseHelp(const OrganizationPlan &plan) const;

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    // What holds the plans back: the project and destination guards, a new folder's, an earlier step that
    // does not run (also an unticked one, for Run Selected).
    struct HeldCounts {
        int safetyPolicy = 0;
        int newFolder = 0;
        int earlierStep = 0;
    };
    HeldCounts heldCounts() const;

    // The store's plans changed: the rows, the held steps and the folder counts follow.
    void followPlans();
    const QList<OrganizationPlan> &plans() const;
    ZavikLanguage language() const;
    void replaceSelection(QSet<QUuid> selection);
    // Works out again which ticked plans follow an unticked step, redrawing the rows that changed.
    void followSelection();
    // Counts again the files each folder holds as new, redrawing every row when a count changed.
    void countHeldPerFolder();
    int heldInFolderOf(const OrganizationPlan &plan) const;

    QPointer<ZavikStore> m_store;
    QSet<QUuid> m_selected;
    QSet<QUuid> m_heldWithUnticked;
    QHash<QString, int> m_heldPerFolder; // by the guarded folder: its files held as new
    StoreCalls m_calls;
    KeyedListModel<OrganizationPlan> *m_model = nullptr;
};
