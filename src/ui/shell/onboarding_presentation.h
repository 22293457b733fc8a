#pragma once

#include "store/zavik_store.h"

#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The first-run onboarding's decisions: the step and its progress, the way back, whether the
// permission step may continue (the store's live access flag, so a grant made while the window is open
// shows at once), the first four enabled folders and the folders the user picks.
class OnboardingPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(int step READ step WRITE setStep NOTIFY stepChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stepChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY stepChanged)
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY accessChanged)
    Q_PROPERTY(QVariantList folders READ folders NOTIFY foldersChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    // The last step's pill: the tray icon, or the launcher where no tray shows Zavik.
    Q_PROPERTY(QString completionPillSymbol READ completionPillSymbol CONSTANT)

public:
    // QML names enumerators only when they start with a capital.
    enum Step { Welcome, Permission, Folders, Completion };
    Q_ENUM(Step)

    // The store operation the add row calls; tests hand in their own.
    struct PendingStoreCalls {
        std::function<void(ZavikStore &, const QUrl &)> addFolder = [](ZavikStore &s, const QUrl &url) {
            s.addFolder(url);
        };
    };

    explicit OnboardingPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    void setPendingStoreCalls(PendingStoreCalls calls) { m_calls = std::move(calls); }

    int step() const { return m_step; }
    void setStep(int step);
    double progress() const { return (m_step + 1) / 4.0; }
    bool canGoBack() const { return m_step != Welcome; }
    bool hasFullDiskAccess() const { return m_store && m_store->hasFullDiskAccess(); }
    // The first four enabled folders in store order: {id, name, isLast}.
    QVariantList folders() const;
    QVariantMap texts() const;
    QString completionPillSymbol() const;

    // Forward by one step; the permission step only with access, the last step never (the host's
    // continue action leaves it).
    Q_INVOKABLE void goForward();
    Q_INVOKABLE void goBack();
    Q_INVOKABLE void refreshAccess();
    // The window's activity; coming back to it re-probes access, as the permission hint promises.
    Q_INVOKABLE void noteWindowActive(bool active);
    // One folder the user picked; each pick is handed to the store on its own.
    Q_INVOKABLE void addChosenFolder(const QUrl &url);
    // The add row: the desktop's folder chooser, which takes several folders at once; each is added in the
    // chooser's order. A cancel adds nothing.
    Q_INVOKABLE void chooseFolders();

Q_SIGNALS:
    void storeChanged();
    void stepChanged();
    void accessChanged();
    void foldersChanged();
    void textsChanged();

private:
    QPointer<ZavikStore> m_store;
    int m_step = Welcome;
    std::optional<bool> m_windowActive;
    PendingStoreCalls m_calls;
};
