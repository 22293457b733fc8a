#pragma once

// What the Dry Run panel shows and does, for QML: the page's presentation run through the panel state,
// with every text in the interface language. The panel binds to these values and calls confirm, refresh
// and close; the page does the rest.

#include "ui/dryrun/dry_run_panel_state.h"
#include "ui/dryrun/dry_run_plan_list_model.h"
#include "ui/rules/rules_page_controller.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class RuleDryRunPanelPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(RulesPageController *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(DryRunPlanListModel *plans READ plans CONSTANT)
    Q_PROPERTY(QString ruleName READ ruleName NOTIFY changed)
    Q_PROPERTY(bool hasPlans READ hasPlans NOTIFY changed)
    Q_PROPERTY(bool isRefreshing READ isRefreshing NOTIFY changed)
    Q_PROPERTY(QString caption READ caption NOTIFY changed)
    Q_PROPERTY(bool canRefresh READ canRefresh NOTIFY changed)
    // The four cards: [{title, value, systemImage, tintRole}]; values read "..." while loading.
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY changed)
    Q_PROPERTY(QStringList filterTitles READ filterTitles NOTIFY changed)
    Q_PROPERTY(int planFilter READ planFilter WRITE setPlanFilter NOTIFY changed)
    // The strategy's raw value, as the strategy menu takes it.
    Q_PROPERTY(QString conflictStrategy READ conflictStrategy WRITE setConflictStrategy NOTIFY changed)
    Q_PROPERTY(bool isCheckingConflicts READ isCheckingConflicts NOTIFY changed)
    Q_PROPERTY(int conflictCount READ conflictCount NOTIFY changed)
    Q_PROPERTY(QString conflictLabel READ conflictLabel NOTIFY changed)
    Q_PROPERTY(QString strategyExplanation READ strategyExplanation NOTIFY changed)
    // "loading", "empty", "rows" or "emptyFilter".
    Q_PROPERTY(QString listState READ listState NOTIFY changed)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY changed)
    // The fixed texts by role: refreshHelp, close, onCollision, emptyTitle, emptyMessage, emptyFilterTitle,
    // emptyFilterMessage, refreshing, protectionNote, confirm, confirmHelp, done, valueProblemsTitle and
    // valueProblems (the rows' lines).
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // Some row of the rule holds a value the engine cannot use: the empty state, or a note above the plans,
    // names them (see texts).
    Q_PROPERTY(bool hasValueProblems READ hasValueProblems NOTIFY changed)

public:
    explicit RuleDryRunPanelPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    RulesPageController *page() const { return m_page; }
    void setPage(RulesPageController *page);
    DryRunPlanListModel *plans() const { return m_plans; }
    DryRunPanelState &state() { return *m_state; }

    QString ruleName() const { return m_state->presentation().ruleName; }
    bool hasPlans() const { return m_state->hasPlans(); }
    bool isRefreshing() const { return m_state->presentation().isRefreshing; }
    QString caption() const;
    bool canRefresh() const { return hasPlans() && !isRefreshing(); }
    QVariantList metrics() const;
    QStringList filterTitles() const;
    int planFilter() const { return int(m_state->planFilter()); }
    void setPlanFilter(int filter);
    QString conflictStrategy() const;
    void setConflictStrategy(const QString &rawValue);
    bool isCheckingConflicts() const { return m_state->isCheckingConflicts(); }
    int conflictCount() const { return int(m_state->conflictByPlanID().size()); }
    QString conflictLabel() const;
    QString strategyExplanation() const;
    QString listState() const;
    // Plans that would run, and no foreground run under way (the store would drop the request).
    bool canConfirm() const;
    // The rule's project protection switch (on for a rule the store no longer holds).
    bool isProjectProtected() const;
    // Every plan held for a reason of its own is held by the new-folder guard, and one is: the footer
    // speaks of that guard instead of project protection.
    bool holdsOnlyNewFolders() const;
    QVariantMap texts() const;
    // The rows of the rule whose values the engine cannot use, each named by its kind with the reason.
    QStringList valueProblems() const;
    bool hasValueProblems() const { return !valueProblems().isEmpty(); }

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void close();

Q_SIGNALS:
    void storeChanged();
    void pageChanged();
    void changed();

private:
    ZavikLanguage language() const;
    QString phrase(const QString &source) const;
    void followPage();

    QPointer<ZavikStore> m_store;
    QPointer<RulesPageController> m_page;
    DryRunPanelState *m_state;
    DryRunPlanListModel *m_plans;
};
