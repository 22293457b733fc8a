#pragma once

#include "store/store_timer.h"
#include "store/zavik_store.h"
#include "ui/tray/quick_panel_window_calls.h"
#include "app/status_quick_panel_view_model.h"
#include "updates/zavik_update_service.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The automation's state as the panel's header (and the main window's button to the panel) reads it.
struct QuickPanelHeader {
    QString systemImage;
    QString text;
    double iconOpacity = 1;
};
QuickPanelHeader quickPanelHeader(bool isBackgroundAutomationRunning, ZavikLanguage language);

// What the update row shows for one state of the update service.
struct QuickPanelUpdateAction {
    QString title;
    QString systemImage;
    bool isDisabled = false;

    bool operator==(const QuickPanelUpdateAction &) const = default;
};

// The update row: ready to restart beats a download with a known progress, which beats a check when no
// version is known and the offer of a known one. A running download and an updater that cannot check now
// disable it, and so does a start by the keep-alive service, which never updates.
QuickPanelUpdateAction quickPanelUpdateAction(bool isReadyToInstall, bool isDownloading, std::optional<double> progress,
                                              const std::optional<QString> &availableVersion, bool canCheck,
                                              bool isBackgroundAgentLaunch, ZavikLanguage language);

// The quick panel's decisions: the header, each row's look, the pinned rules with their switches, and what
// each row does. Rows that open another window close the panel at once first; the automation, Undo and
// update rows act first and then close it with the fade. A panel without a view model closes nothing.
class QuickPanelPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikUpdateService *updateService READ updateService WRITE setUpdateService NOTIFY storeChanged)
    Q_PROPERTY(StatusQuickPanelViewModel *viewModel READ viewModel WRITE setViewModel NOTIFY storeChanged)
    // {systemImage, text, iconOpacity}
    Q_PROPERTY(QVariantMap header READ header NOTIFY changed)
    // By row (automation, viewLogs, undo, trash, open, settings, quit, update): {title, subtitle, systemImage,
    // isEmphasized, showsDisclosureIndicator, isDisabled}.
    Q_PROPERTY(QVariantMap rows READ rows NOTIFY changed)
    // Where no tray shows Zavik's menu, the panel carries its Quit.
    Q_PROPERTY(bool showsQuitRow READ showsQuitRow NOTIFY changed)
    Q_PROPERTY(QString versionText READ versionText NOTIFY changed)
    Q_PROPERTY(QString rulesTitle READ rulesTitle NOTIFY changed)
    // The first five pinned rules in list order: [{id, name, isEnabled}]. Announced on their own, and only
    // when they differ, so that a change of the rules leaves the other rows be.
    Q_PROPERTY(QVariantList pinnedRules READ pinnedRules NOTIFY pinnedRulesChanged)
    Q_PROPERTY(bool hasUndoableTransaction READ hasUndoableTransaction NOTIFY changed)

public:
    // The panel is gone from the screen before the history panel comes, so that one takes the focus.
    static constexpr std::chrono::milliseconds historyPanelDelay{80};

    // The store operations the rows call; tests hand in their own to see the calls.
    struct StoreCalls {
        std::function<void(ZavikStore &)> undoLast = [](ZavikStore &s) { s.undoLast(); };
        std::function<void(ZavikStore &)> startBackgroundAutomation = [](ZavikStore &s) {
            s.startBackgroundAutomation();
        };
        std::function<void(ZavikStore &)> stopBackgroundAutomation = [](ZavikStore &s) {
            s.stopBackgroundAutomation();
        };
        std::function<void(ZavikStore &, const QSet<QUuid> &, bool)> setRulesEnabled =
            [](ZavikStore &s, const QSet<QUuid> &ids, bool on) { s.setRulesEnabled(ids, on); };
    };

    explicit QuickPanelPresentation(QObject *parent = nullptr);
    ~QuickPanelPresentation() override;

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikUpdateService *updateService() const { return m_updateService; }
    void setUpdateService(ZavikUpdateService *service);
    StatusQuickPanelViewModel *viewModel() const { return m_viewModel; }
    void setViewModel(StatusQuickPanelViewModel *viewModel);
    void setStoreCalls(StoreCalls calls) { m_calls = std::move(calls); }
    // Without a call of this, the program's window calls as they are when a row acts.
    void setWindowCalls(QuickPanelWindowCalls calls) { m_windowCalls = std::move(calls); }
    void setTimerFactory(const StoreTimerFactory &makeTimer);

    QVariantMap header() const;
    QVariantMap rows() const;
    QuickPanelUpdateAction updateAction() const;
    QString versionText() const;
    QString rulesTitle() const;
    bool showsQuitRow() const;
    QVariantList pinnedRules() const { return m_pinnedRules; }
    bool hasUndoableTransaction() const { return m_hasUndoableTransaction; }
    bool isHistoryPanelPending() const { return m_historyTimer->isActive(); }

    Q_INVOKABLE void toggleBackgroundAutomation();
    Q_INVOKABLE void showHistoryPanel();
    Q_INVOKABLE void undoLast();
    Q_INVOKABLE void showTrashCleanup();
    Q_INVOKABLE void openZavik();
    Q_INVOKABLE void showSettings();
    // Closes the panel at once and ends Zavik; nothing where the tray's menu has the Quit.
    Q_INVOKABLE void quit();
    Q_INVOKABLE void runUpdateAction();
    // A pinned rule's switch: only that rule changes, and the panel stays open.
    Q_INVOKABLE void setRuleEnabled(const QString &ruleId, bool isEnabled);

Q_SIGNALS:
    void storeChanged();
    void changed();
    void pinnedRulesChanged();

private:
    ZavikLanguage language() const;
    QString phrase(const QString &source) const;
    void close(bool animated);
    void refreshUndoable();
    void refreshPinnedRules();
    const QuickPanelWindowCalls &windowCalls() const;

    QPointer<ZavikStore> m_store;
    QPointer<ZavikUpdateService> m_updateService;
    QPointer<StatusQuickPanelViewModel> m_viewModel;
    StoreCalls m_calls;
    std::optional<QuickPanelWindowCalls> m_windowCalls;
    // Shared with its own pending action: the panel, and this presentation with it, is gone before it fires.
    std::shared_ptr<StoreTimer> m_historyTimer;
    bool m_hasUndoableTransaction = false;
    QVariantList m_pinnedRules;
};
