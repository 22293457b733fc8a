#pragma once

// The decisions of the source-application suggestion strip: which chips show selected, the menu button's
// label, the installed applications its menu lists, and the value a choice writes. The strip never
// writes the condition itself: it announces the new value and its host writes it.

#include "platform/installed_applications.h"
#include "store/zavik_store.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>

class SourceApplicationSuggestions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    // The condition's value as the host has it.
    Q_PROPERTY(QString selection READ selection WRITE setSelection NOTIFY selectionChanged)
    // The fixed suggestions: [{title, isSelected}].
    Q_PROPERTY(QVariantList chips READ chips NOTIFY chipsChanged)
    Q_PROPERTY(QString menuLabel READ menuLabel NOTIFY chipsChanged)
    // The display names of the installed applications, at most `menuLimit` of them.
    Q_PROPERTY(QStringList installedApplications READ installedApplications NOTIFY installedApplicationsChanged)
    Q_PROPERTY(bool isDiscovering READ isDiscovering NOTIFY isDiscoveringChanged)
    // The menu's fixed texts: installedHeader, chooseOther.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY storeChanged)

public:
    static constexpr int menuLimit = 80;
    // Finds the installed applications off the GUI thread. Tests hand in their own to decide when it answers.
    using Discovery = std::function<QFuture<QList<InstalledApplication>>(int limit, ZavikLanguage language)>;

    explicit SourceApplicationSuggestions(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    QString selection() const { return m_selection; }
    void setSelection(const QString &selection);
    QVariantList chips() const;
    QString menuLabel() const;
    QStringList installedApplications() const { return m_installed; }
    bool isDiscovering() const { return m_discovery.isRunning(); }
    QVariantMap texts() const;

    // The discovery every strip uses from now on; an empty one restores the real one.
    static void setDiscovery(Discovery discovery);

    // Appends the name unless it is already there; the new value goes out through `selectionEdited`.
    Q_INVOKABLE void select(const QString &name);
    // Looks for the installed applications while the list is empty and no search is under way.
    Q_INVOKABLE void discoverIfNeeded();
    // Lets the user pick a desktop entry file and selects its name; a cancelled dialog changes nothing.
    Q_INVOKABLE void chooseApplication();

Q_SIGNALS:
    void storeChanged();
    void selectionChanged();
    void chipsChanged();
    void installedApplicationsChanged();
    void isDiscoveringChanged();
    void selectionEdited(const QString &value);

private:
    ZavikLanguage language() const;
    QStringList fixedSuggestions() const;

    QPointer<ZavikStore> m_store;
    QString m_selection;
    QStringList m_installed;
    // Owned by the strip: a strip removed while its search runs takes the watcher with it, and the result
    // is dropped.
    QFutureWatcher<QList<InstalledApplication>> m_discovery;
};
