#pragma once

#include "store/zavik_store.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The monitored-folders panel's decisions: the watched folders with their switches, the enabled
// folder whitelist, the count line and the texts. A switch writes the folder's `isEnabled` into the
// store, then hands the enabled folders to monitoring and saves, in that order, so both see the new value.
class MonitoredFoldersPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // [{id, name, path, isEnabled, statusText, countText}] in the store's order.
    Q_PROPERTY(QVariantList folders READ folders NOTIFY changed)
    // [{id, name, path}]: the enabled folder exclusions, in the store's order.
    Q_PROPERTY(QVariantList whitelist READ whitelist NOTIFY changed)
    Q_PROPERTY(QString countText READ countText NOTIFY changed)
    // The panel's fixed texts by role: title, note, closeHelp, monitoredTitle, monitoredEmptyTitle,
    // monitoredEmptyMessage, whitelistTitle, whitelistEmptyTitle, whitelistEmptyMessage, excluded,
    // removeHelp, footer, addWhitelist, continueSelection.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)

public:
    struct StoreCalls {
        std::function<void(ZavikStore &)> updateFolderMonitoring = [](ZavikStore &s) { s.updateFolderMonitoring(); };
        std::function<void(ZavikStore &)> savePreferences = [](ZavikStore &s) { s.savePreferences(); };
    };

    explicit MonitoredFoldersPresentation(QObject *parent = nullptr);

    void setStoreCalls(StoreCalls calls) { m_calls = std::move(calls); }
    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);

    QVariantList folders() const;
    QVariantList whitelist() const;
    QString countText() const;
    QVariantMap texts() const;

    // A gone id, or the value the folder already has, changes nothing.
    Q_INVOKABLE void setFolderEnabled(const QString &folderId, bool enabled);
    Q_INVOKABLE void removeWhitelist(const QString &exclusionId);

Q_SIGNALS:
    void storeChanged();
    void changed();

private:
    ZavikLanguage language() const;

    QPointer<ZavikStore> m_store;
    StoreCalls m_calls;
    QList<QMetaObject::Connection> m_connections;
};
