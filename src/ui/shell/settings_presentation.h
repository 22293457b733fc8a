#pragma once

#include "store/zavik_store.h"
#include "updates/zavik_update_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The settings panel's decisions: every text in the store's language, the picker entries, which
// controls are shown and enabled, and the writes its controls make. The host's callbacks follow from
// the store's change signals (SettingsObserver), never from here.
class SettingsPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikUpdateService *updateService READ updateService WRITE setUpdateService NOTIFY storeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QStringList tabTitles READ tabTitles NOTIFY changed)
    Q_PROPERTY(QVariantList languageChoices READ languageChoices NOTIFY changed)
    Q_PROPERTY(QVariantList scheduledScanChoices READ scheduledScanChoices NOTIFY changed)
    Q_PROPERTY(QString ruleSyncDetail READ ruleSyncDetail NOTIFY changed)
    Q_PROPERTY(bool ruleSyncPillVisible READ ruleSyncPillVisible NOTIFY changed)
    Q_PROPERTY(QString ruleSyncPillText READ ruleSyncPillText NOTIFY changed)
    Q_PROPERTY(bool ruleSyncPillEnabled READ ruleSyncPillEnabled NOTIFY changed)
    // The sync folder and sync code rows, shown while sync is on.
    Q_PROPERTY(QString ruleSyncFolderDetail READ ruleSyncFolderDetail NOTIFY changed)
    Q_PROPERTY(QString ruleSyncCodeDetail READ ruleSyncCodeDetail NOTIFY changed)
    Q_PROPERTY(bool ruleSyncCodeShown READ ruleSyncCodeShown NOTIFY changed)
    Q_PROPERTY(bool ruleSyncCodeCanShow READ ruleSyncCodeCanShow NOTIFY changed)
    Q_PROPERTY(bool ruleSyncCodeEntryVisible READ ruleSyncCodeEntryVisible NOTIFY changed)
    Q_PROPERTY(QString ruleSyncCodeError READ ruleSyncCodeError NOTIFY changed)
    // What is typed into the code field. Kept here, not in the field: a press on Use takes the focus from
    // the field, and a field out of focus shows what it was given.
    Q_PROPERTY(
        QString ruleSyncCodeDraft READ ruleSyncCodeDraft WRITE setRuleSyncCodeDraft NOTIFY ruleSyncCodeDraftChanged)
    Q_PROPERTY(bool ruleSyncCodeCanUse READ ruleSyncCodeCanUse NOTIFY ruleSyncCodeDraftChanged)
    Q_PROPERTY(QString updateDetail READ updateDetail NOTIFY changed)
    Q_PROPERTY(QString updatePillText READ updatePillText NOTIFY changed)
    Q_PROPERTY(bool updatePillEnabled READ updatePillEnabled NOTIFY changed)
    Q_PROPERTY(QString aboutDetail READ aboutDetail NOTIFY changed)
    Q_PROPERTY(bool launchAtLoginPillEmphasized READ launchAtLoginPillEmphasized NOTIFY changed)
    // The store's login-item detail, or where no tray shows Zavik, what a login start leaves: no window.
    Q_PROPERTY(QString launchAtLoginDetail READ launchAtLoginDetail NOTIFY changed)
    Q_PROPERTY(bool sidebarControlsEnabled READ sidebarControlsEnabled NOTIFY changed)
    // The edge sidebar docks on X11 only: elsewhere its switch is disabled and its detail says why.
    Q_PROPERTY(bool sidebarAvailable READ sidebarAvailable CONSTANT)
    // The tray tab's pills read Enabled only where the desktop shows Zavik's tray icon.
    Q_PROPERTY(bool isTrayShown READ isTrayShown CONSTANT)

public:
    explicit SettingsPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikUpdateService *updateService() const { return m_updateService; }
    void setUpdateService(ZavikUpdateService *service);
    // The version text of the update and About rows; the build's own unless a test sets one.
    void setVersionText(std::optional<QString> text);

    // Row titles and details by role (languageTitle, languageDetail, ruleSyncTitle, …, switchSide).
    QVariantMap texts() const;
    QStringList tabTitles() const;
    // {value, text, isSelected} per choice, in the order of the cases.
    QVariantList languageChoices() const;
    QVariantList scheduledScanChoices() const;
    QString ruleSyncDetail() const;
    bool ruleSyncPillVisible() const;
    QString ruleSyncPillText() const;
    bool ruleSyncPillEnabled() const;
    QString ruleSyncFolderDetail() const;
    QString ruleSyncCodeDetail() const;
    bool ruleSyncCodeShown() const { return m_shownRuleSyncCode.has_value(); }
    bool ruleSyncCodeCanShow() const;
    bool ruleSyncCodeEntryVisible() const { return m_isEnteringRuleSyncCode; }
    QString ruleSyncCodeError() const;
    QString ruleSyncCodeDraft() const { return m_ruleSyncCodeDraft; }
    void setRuleSyncCodeDraft(const QString &code);
    bool ruleSyncCodeCanUse() const { return !m_ruleSyncCodeDraft.isEmpty(); }
    QString updateDetail() const;
    QString updatePillText() const;
    bool updatePillEnabled() const;
    QString aboutDetail() const;
    bool launchAtLoginPillEmphasized() const;
    QString launchAtLoginDetail() const;
    bool sidebarControlsEnabled() const;
    static bool sidebarAvailable();
    static bool isTrayShown();

    Q_INVOKABLE void selectTab(int tab);
    Q_INVOKABLE void chooseLanguage(int language);
    Q_INVOKABLE void chooseScheduledScanInterval(int interval);
    Q_INVOKABLE void setRuleSyncEnabled(bool enabled);
    // Asks for a folder with the desktop's chooser and hands it to the store.
    Q_INVOKABLE void chooseRuleSyncFolder();
    Q_INVOKABLE void toggleRuleSyncCode();
    Q_INVOKABLE void copyRuleSyncCode();
    Q_INVOKABLE void setRuleSyncCodeEntryVisible(bool visible);
    // Return in the code field and the Use button alike: the typed code goes to the store.
    Q_INVOKABLE void useRuleSyncCode();
    Q_INVOKABLE void setLaunchAtLogin(bool enabled);
    Q_INVOKABLE void setSidebarEnabled(bool enabled);
    Q_INVOKABLE void setSidebarOverFullscreen(bool enabled);
    Q_INVOKABLE void chooseDockSide(int side);
    Q_INVOKABLE void switchDockSide();
    Q_INVOKABLE bool isDockSide(int side) const;

Q_SIGNALS:
    void storeChanged();
    void changed();
    void ruleSyncCodeDraftChanged();

private:
    // Hides a shown code and closes the code entry, dropping what was typed there.
    void closeRuleSyncCode();
    ZavikLanguage language() const;
    QString phrase(const char16_t *source) const;
    QString versionText() const;

    QPointer<ZavikStore> m_store;
    QPointer<ZavikUpdateService> m_updateService;
    std::optional<QString> m_versionText;
    std::optional<QString> m_shownRuleSyncCode; // read from the key store only when asked to show it
    bool m_isEnteringRuleSyncCode = false;
    QString m_ruleSyncCodeDraft;
    bool m_ruleSyncCodeEditedSinceUse = false;
};
