#pragma once

// The rules page's state and commands: the rule list and the global exclusions as keyed models, the
// header's texts and commands, the getting-started guide, the layers over the page, the creation notice
// and the rule packages. Rule and exclusion edits are saved together 600 ms after the last one (plans
// refreshed, then preferences saved), and at once when the page goes away.

#include "store/store_timer.h"
#include "store/zavik_store.h"
#include "ui/cleanup/rule_health_presentation.h"
#include "ui/dryrun/rule_dry_run_presentation.h"
#include "ui/editor/exclusion_edit.h"
#include "ui/editor/rule_template.h"
#include "ui/kit/keyed_list_model.h"
#include "ui/rules/rule_creation_notice_controller.h"
#include "ui/rules/rule_package_transfer.h"
#include "ui/shell/system_dialogs.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

using RuleListModel = KeyedListModel<OrganizationRule>;

class RulesPageController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // Rows keyed by rule id: an edit changes its row, a new rule inserts one, nothing resets the list.
    Q_PROPERTY(RecordListModelBase *rules READ rulesModel CONSTANT)
    Q_PROPERTY(RecordListModelBase *exclusions READ exclusionsModel CONSTANT)
    Q_PROPERTY(QString rulesSummaryText READ rulesSummaryText NOTIFY changed)
    Q_PROPERTY(bool canExport READ canExport NOTIFY changed)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY changed)
    // The page's fixed texts by role: trash, add, folder, scan, health, import, export, history, settings,
    // more, customRule, fromTemplate, addGlobalExclusion, exclusionsTitle, exclusionsDetail, and the empty
    // rule list's emptyTitle, emptyDetail and emptyPickFolder.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    // The guide card (see GettingStarted::card) plus `shown`.
    Q_PROPERTY(QVariantMap guide READ guide NOTIFY changed)
    Q_PROPERTY(bool showsEmptyState READ showsEmptyState NOTIFY changed)
    Q_PROPERTY(RuleCreationNoticeController *notice READ notice CONSTANT)
    Q_PROPERTY(RulePackageTransfer *packages READ packages CONSTANT)
    // The layers over the page. The Dry Run and rule-health layers hold the id of the rule or run they
    // were opened for, empty while closed.
    Q_PROPERTY(QString dryRunRuleId READ dryRunRuleId NOTIFY layersChanged)
    Q_PROPERTY(bool isRuleHealthPresented READ isRuleHealthPresented NOTIFY layersChanged)
    // The open rule-health panel: {checking, cards, rows, texts} (see RuleHealthPresentation); empty while closed.
    Q_PROPERTY(QVariantMap ruleHealth READ ruleHealth NOTIFY ruleHealthChanged)
    Q_PROPERTY(bool isFolderPanelPresented READ isFolderPanelPresented NOTIFY layersChanged)
    Q_PROPERTY(bool isTrashScanRefreshing READ isTrashScanRefreshing NOTIFY layersChanged)
    Q_PROPERTY(bool isEmptyFolderPanelPresented READ isEmptyFolderPanelPresented NOTIFY layersChanged)
    Q_PROPERTY(QList<QUrl> emptyFolderScanRoots READ emptyFolderScanRootList NOTIFY layersChanged)

public:
    static constexpr std::chrono::milliseconds persistenceDelay{600};

    // The store and window operations the page calls; tests hand in their own to see the calls.
    struct StoreCalls {
        std::function<void(ZavikStore &)> refreshPlans = [](ZavikStore &s) { s.refreshPlans(); };
        std::function<void(ZavikStore &)> savePreferences = [](ZavikStore &s) { s.savePreferences(); };
        std::function<void(ZavikStore &)> saveState = [](ZavikStore &s) { s.saveState(); };
        std::function<void(ZavikStore &)> scanAll = [](ZavikStore &s) { s.scanAll(ScanTrigger::manual); };
        std::function<void(ZavikStore &, const QUuid &)> executeRule = [](ZavikStore &s, const QUuid &id) {
            s.executeRule(id);
        };
        std::function<QFuture<void>(ZavikStore &)> refreshTrashRecordsForPanel = [](ZavikStore &s) {
            return s.refreshTrashRecordsNow(false);
        };
        std::function<QFuture<QList<RuleHealthReport>>(ZavikStore &)> inspectRuleHealth = [](ZavikStore &s) {
            return s.inspectRuleHealth();
        };
        // The history panel window filtered to background operations; by default the program's opener.
        std::function<void(ZavikStore &)> showBackgroundHistory;
    };

    // How the program shows its history panel filtered to background operations: set once at start, as the
    // views cannot reach the program's windows. Without it (view tests) the button shows nothing.
    static void setBackgroundHistoryOpener(std::function<void(ZavikStore &)> open);

    explicit RulesPageController(QObject *parent = nullptr);
    ~RulesPageController() override;

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    void setStoreCalls(StoreCalls calls);
    void setTimerFactory(const StoreTimerFactory &makeTimer);
    void setPersistenceDelay(std::chrono::milliseconds delay) { m_persistenceDelay = delay; }
    void setDialogs(SystemDialogs *dialogs);

    RuleListModel *rulesModel() const { return m_rulesModel; }
    ExclusionListModel *exclusionsModel() const { return m_exclusionsModel; }
    QString rulesSummaryText() const;
    bool canExport() const;
    bool isScanning() const { return m_store && m_store->isScanning(); }
    QVariantMap texts() const;
    QVariantMap guide() const;
    bool showsEmptyState() const;
    RuleCreationNoticeController *notice() const { return m_notice; }
    RulePackageTransfer *packages() const { return m_packages; }
    bool isPersistencePending() const { return m_persistenceTimer->isActive(); }

    // Whether a change of the rule list needs the delayed save: pinning to the menu bar alone does not.
    static bool ruleExecutionConfigurationChanged(const QList<OrganizationRule> &from,
                                                  const QList<OrganizationRule> &to);

    // Rules. Deletion goes by the id the card holds at the moment of the tap; a gone id changes nothing.
    Q_INVOKABLE void addRule();
    // The new-rule menu's template section, built afresh in the current language each time it opens:
    // [{title, subtitle, systemImage}]; createRule takes a position in the list last built.
    Q_INVOKABLE QVariantList newRuleTemplates();
    Q_INVOKABLE void createRule(int templateIndex);
    void createRule(const RuleTemplate &from);
    Q_INVOKABLE void deleteRule(const QString &ruleId);
    Q_INVOKABLE void executeRule(const QString &ruleId);

    // Global exclusions, written by exclusion id, for the footer's exclusion section.
    // Appends an enabled, empty file-extension exclusion.
    Q_INVOKABLE void addGlobalExclusion();
    // `edit` holds any of isEnabled (bool), kind (the kind's position: 0 extension, 1 name, 2 folder) and
    // value (text); a gone id changes nothing.
    Q_INVOKABLE void updateExclusion(const QString &exclusionId, const QVariantMap &edit);
    Q_INVOKABLE void removeExclusion(const QString &exclusionId);

    // Header commands.
    Q_INVOKABLE void scan();
    Q_INVOKABLE void showHistory();
    Q_INVOKABLE void openSettings();
    // The guide's button: the action of the step it shows.
    Q_INVOKABLE void runGuideAction();
    Q_INVOKABLE void reviewFirstRule();

    // The Dry Run panel's layer: opened for a rule by the card's Dry Run button and the guide's review step.
    Q_INVOKABLE void previewRule(const QString &ruleId);
    Q_INVOKABLE void closeDryRunPresentation();
    // The rule-health panel's layer: (re)opens it in the checking state and runs a new check, whose result
    // is shown only while the panel still shows that check.
    Q_INVOKABLE void inspectRuleHealth();
    Q_INVOKABLE void closeRuleHealthPresentation();
    // Watched folders: the panel when some exist, else straight to the folder chooser.
    Q_INVOKABLE void pickMonitoredFolder();
    Q_INVOKABLE void chooseMonitoredFolders();
    Q_INVOKABLE void chooseFolderWhitelist();
    Q_INVOKABLE void closeFolderPanel();
    // The Trash panel's empty-folder action: the chosen root replaces the Trash panel with the empty-folder panel.
    Q_INVOKABLE void chooseEmptyFolderScanRoots();
    Q_INVOKABLE void closeEmptyFolderPanel();
    Q_INVOKABLE void showTrashPanel();
    Q_INVOKABLE void refreshTrashRecordsForPanel();
    Q_INVOKABLE void closeTrashPanel();

    // Restarts the 600 ms wait before the save.
    Q_INVOKABLE void schedulePersistence();
    // The page was shown, or went away (another section, the window closed): going away saves at once.
    Q_INVOKABLE void pageShown() { m_isShown = true; }
    Q_INVOKABLE void pageHidden();

    QString dryRunRuleId() const;
    bool isRuleHealthPresented() const { return m_ruleHealthPresentation.has_value(); }
    const std::optional<RuleHealthPresentation> &ruleHealthPresentation() const { return m_ruleHealthPresentation; }
    QVariantMap ruleHealth() const;
    bool isFolderPanelPresented() const { return m_isFolderPanelPresented; }
    bool isTrashScanRefreshing() const { return m_isTrashScanRefreshing; }
    bool isEmptyFolderPanelPresented() const { return m_emptyFolderScanRoots.has_value(); }
    const std::optional<QList<QUrl>> &emptyFolderScanRoots() const { return m_emptyFolderScanRoots; }
    QList<QUrl> emptyFolderScanRootList() const { return m_emptyFolderScanRoots.value_or(QList<QUrl>()); }

    // The Dry Run panel's presentation: staged when opened, refreshed on request, confirmed into a run.
    struct DryRunCalls {
        std::function<QFuture<QList<OrganizationPlan>>(ZavikStore &, const QUuid &, bool)> stageFreshPlansForDryRun =
            [](ZavikStore &s, const QUuid &ruleID, bool force) { return s.stageFreshPlansForDryRun(ruleID, force); };
        std::function<bool(ZavikStore &)> dryRunScanCacheNeedsRefresh = [](ZavikStore &s) {
            return s.dryRunScanCacheNeedsRefresh();
        };
        std::function<void(ZavikStore &, const QUuid &, const QList<OrganizationPlan> &, PlanConflictDetector::Strategy)>
            executeDryRunPlans = [](ZavikStore &s, const QUuid &ruleID, const QList<OrganizationPlan> &plans,
                                    PlanConflictDetector::Strategy strategy) {
                s.executeDryRunPlans(ruleID, plans, strategy);
            };
    };
    void setDryRunCalls(DryRunCalls calls) { m_dryRunCalls = std::move(calls); }
    const std::optional<RuleDryRunPresentation> &dryRunPresentation() const { return m_dryRunPresentation; }
    // Stages the rule's plans for this presentation; the result lands only while it is still the one shown.
    void refreshDryRunPresentation(const RuleDryRunPresentation &presentation, bool forceRefresh);
    // The panel's refresh button: the shown presentation, rescanning first.
    Q_INVOKABLE void refreshDryRunPresentation();
    // The panel's confirmation: the plans go to the store's run and the panel closes. Nothing happens, and
    // the panel stays, while a foreground run is under way.
    void executeDryRun(const QList<OrganizationPlan> &plans, PlanConflictDetector::Strategy strategy);

Q_SIGNALS:
    void storeChanged();
    void changed();
    void layersChanged();
    void ruleHealthChanged();
    void dryRunPresentationChanged();

private:
    void followRules();
    void followExclusions();
    void flushPersistence();
    QString phrase(const QString &source) const;
    SystemDialogs *dialogs() const;
    void chooseFolders(const QString &title, const QString &acceptLabel,
                       std::function<void(const QList<QUrl> &)> onChosen);
    void setRuleHealthPresentation(std::optional<RuleHealthPresentation> presentation);

    QPointer<ZavikStore> m_store;
    QPointer<SystemDialogs> m_dialogs;
    StoreCalls m_calls;
    RuleListModel *m_rulesModel;
    ExclusionListModel *m_exclusionsModel;
    RuleCreationNoticeController *m_notice;
    RulePackageTransfer *m_packages;
    std::unique_ptr<StoreTimer> m_persistenceTimer;
    std::chrono::milliseconds m_persistenceDelay = persistenceDelay;
    QList<OrganizationRule> m_seenRules;
    QList<RuleTemplate> m_templates;
    bool m_isShown = false;
    std::optional<RuleDryRunPresentation> m_dryRunPresentation;
    std::optional<RuleHealthPresentation> m_ruleHealthPresentation;
    bool m_isFolderPanelPresented = false;
    bool m_isTrashScanRefreshing = false;
    std::optional<QList<QUrl>> m_emptyFolderScanRoots;
    QList<QMetaObject::Connection> m_connections;
    DryRunCalls m_dryRunCalls;
};
