#pragma once

#include "app/zavik_sidebar_controller.h"
#include "store/zavik_store.h"
#include "ui/shell/settings_observer.h"
#include "updates/zavik_update_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

// The main window's decisions: which page a section shows, the error alert, the status line, the undo toast
// and its two actions, the refresh when the window becomes active again, and what each settings change does.
class ContentViewPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikUpdateService *updateService READ updateService WRITE setUpdateService NOTIFY storeChanged)
    Q_PROPERTY(QString page READ page NOTIFY pageChanged)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY pageChanged)
    Q_PROPERTY(QStringList pageTitles READ pageTitles NOTIFY textsChanged)
    Q_PROPERTY(bool isAlertPresented READ isAlertPresented NOTIFY alertChanged)
    Q_PROPERTY(QString alertMessage READ alertMessage NOTIFY alertChanged)
    Q_PROPERTY(QString alertTitle READ alertTitle NOTIFY textsChanged)
    Q_PROPERTY(QString okText READ okText NOTIFY textsChanged)
    Q_PROPERTY(QString toastID READ toastID NOTIFY toastChanged)
    Q_PROPERTY(QVariantMap toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY statusLineChanged)

public:
    // The store operations the window calls. Those the store does not offer yet do nothing until they
    // land; tests hand in their own to see the calls and their order.
    struct StoreCalls {
        std::function<void(ZavikStore &)> refreshFullDiskAccessStatus = [](ZavikStore &s) {
            s.refreshFullDiskAccessStatus();
        };
        std::function<void(ZavikStore &)> refreshKeepAliveStatus = [](ZavikStore &s) { s.refreshKeepAliveStatus(false); };
        std::function<void(ZavikStore &)> savePreferences = [](ZavikStore &s) { s.savePreferences(); };
        std::function<void(ZavikStore &)> updateLaunchAtLogin = [](ZavikStore &s) { s.updateLaunchAtLogin(); };
        std::function<void(ZavikStore &)> updateRuleSyncEnabled = [](ZavikStore &s) { s.updateRuleSyncEnabled(); };
        std::function<void(ZavikStore &)> updateScheduledScanTimer = [](ZavikStore &s) { s.updateScheduledScanTimer(); };
        std::function<void(ZavikStore &)> saveState = [](ZavikStore &s) { s.saveState(); };
        std::function<void(ZavikStore &, const QUuid &)> dismissUndoToast = [](ZavikStore &s, const QUuid &id) {
            s.dismissUndoToast(id);
        };
        std::function<void(ZavikStore &)> performToastUndo = [](ZavikStore &s) { s.performToastUndo(); };
        std::function<void(ZavikStore &)> syncRulesNow = [](ZavikStore &s) { s.syncRulesNow(); };
        // The program's sidebar shows, hides or re-places itself; without the program there is none.
        std::function<void(ZavikStore &)> syncSidebarFromStore = [](ZavikStore &) {
            if (ZavikSidebarController::hasShared()) ZavikSidebarController::shared().syncFromStore();
        };
    };

    explicit ContentViewPresentation(QObject *parent = nullptr);
    ~ContentViewPresentation() override;

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikUpdateService *updateService() const { return m_updateService; }
    void setUpdateService(ZavikUpdateService *service) ;
    void setStoreCalls(StoreCalls calls) { m_calls = std::move(calls); }

    // "rules" for the dashboard and rules sections, "organize", "history".
    QString page() const;
    // The header's page switch: rules, review queue and history, in that order.
    int pageIndex() const;
    QStringList pageTitles() const;
    bool isAlertPresented() const { return m_store && m_store->lastError().has_value(); }
    QString alertMessage() const { return m_store ? m_store->lastError().value_or(QString()) : QString(); }
    QString alertTitle() const;
    QString okText() const;
    QString toastID() const;
    QVariantMap toast() const;
    // The store's status message on one line: a report that spans lines is joined with spaces.
    QString statusLine() const;
    bool isObservingSettings() const { return m_settingsObserver != nullptr; }

    // A segment of the page switch, or Ctrl+1, 2 or 3; an index outside the three changes nothing.
    Q_INVOKABLE void selectPage(int index);
    // The alert's only button, Return and Escape: the error is cleared.
    Q_INVOKABLE void dismissAlert();
    // The window's activity; the first value seen triggers nothing, a later change to active refreshes.
    Q_INVOKABLE void noteWindowActive(bool active);
    // The toast's two buttons act on the toast they were shown with.
    Q_INVOKABLE void undoToast(const QString &shownToastID);
    Q_INVOKABLE void dismissToast(const QString &shownToastID);

    // The settings panel's callbacks.
    void onPreferencesChanged();
    void onLaunchAtLoginChanged();
    void onRuleSyncEnabledChanged();
    void onScheduledScanIntervalChanged();
    void onSidebarChanged();
    Q_INVOKABLE void onRuleSyncNow();
    Q_INVOKABLE void onCheckForUpdates();
    Q_INVOKABLE void onOpenAbout();
    Q_INVOKABLE void closeSettings();
    Q_INVOKABLE void closeAbout();

Q_SIGNALS:
    void storeChanged();
    void pageChanged();
    void alertChanged();
    void textsChanged();
    void toastChanged();
    void statusLineChanged();

private:
    void followSettingsPanel();

    QPointer<ZavikStore> m_store;
    QPointer<ZavikUpdateService> m_updateService;
    StoreCalls m_calls;
    std::optional<bool> m_windowActive;
    std::unique_ptr<SettingsObserver> m_settingsObserver;
};
