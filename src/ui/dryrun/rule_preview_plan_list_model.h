#pragma once

// The plan rows of a rule's Dry Run with the two choices a user makes on them: whether a protected plan
// is skipped, and whether a row's match explanation is open. Both live here, keyed by plan id, and not in
// the rows: a list view destroys the rows scrolled away and a row made again reads the choice back.

#include "store/zavik_store.h"
#include "ui/kit/keyed_list_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <functional>

class RulePreviewPlanListModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(RecordListModelBase *rows READ rows CONSTANT)

public:
    explicit RulePreviewPlanListModel(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    RecordListModelBase *rows() const { return m_rows; }

    // The plans of the current filter; choices made on plans that leave the list are kept for their return.
    void setPlans(const QList<OrganizationPlan> &plans);
    const QList<OrganizationPlan> &plans() const { return m_rows->records(); }

    // Protected plans (a block reason of their own that is not empty) start skipped, until the user lets
    // them run.
    bool isSkipped(const OrganizationPlan &plan) const;
    // Held with an earlier step of its pipeline: as planned, unless the host follows those steps.
    bool isHeldWithEarlierStep(const OrganizationPlan &plan) const;
    // The shown plans that the real run skips.
    QSet<QUuid> skippedPlanIDs() const;
    // The shown plans as the real run would take them: a protected plan the user let through runs unblocked.
    QList<OrganizationPlan> plansAsRun() const;

    // Where the skip choices live when the host keeps them for a longer list than the one shown (the Dry
    // Run panel keeps one choice per plan across its filters): asked for a protected plan's choice and
    // told of the user's. Without it the model keeps the choices itself.
    struct SkipChoices {
        std::function<bool(const QUuid &)> isSkipped;
        std::function<void(const QUuid &, bool)> choose;
        // Whether a step is held with an earlier one that the choices keep skipped.
        std::function<bool(const QUuid &)> isHeldWithEarlierStep;
        // For a plan kept skipped because its folder is new, how many of its folder are; and the release of
        // them all. Without them no row offers a folder's release.
        std::function<int(const QUuid &)> keptSkippedInFolder;
        std::function<void(const QUuid &)> releaseFolder;
    };
    void setSkipChoices(SkipChoices choices);
    // A choice changed at the host: its row reads it again.
    void refreshSkipChoice(const QUuid &planID);

    Q_INVOKABLE void setSkipped(const QString &planID, bool skipped);
    Q_INVOKABLE void toggleSkipped(const QString &planID);
    // Every plan kept skipped in this plan's new folder let through, where the host offers it.
    Q_INVOKABLE void releaseFolder(const QString &planID);
    Q_INVOKABLE void toggleExpanded(const QString &planID);

Q_SIGNALS:
    void storeChanged();
    void skippedChanged();

private:
    ZavikLanguage language() const;
    const OrganizationPlan *plan(const QUuid &id) const;
    int keptSkippedInFolder(const OrganizationPlan &plan) const;

    QPointer<ZavikStore> m_store;
    KeyedListModel<OrganizationPlan> *m_rows;
    SkipChoices m_choices;
    QSet<QUuid> m_released; // protected plans the user chose to run
    QSet<QUuid> m_expanded;
};
