#pragma once

#include "model/historical_organization_metrics.h"
#include "store/zavik_store.h"
#include "ui/sidebar/sidebar_calls.h"
#include "updates/zavik_update_service.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The sidebar's overview card: the week's chart, the leading file types, the log, undo and settings rows, the
// rules pinned to the menu bar with their switches, and the version with the update button. Everything
// follows the store and the update service as they change.
class SidebarOverviewPresentation : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ZavikStore *store READ store WRITE setStore NOTIFY storeChanged)
    Q_PROPERTY(ZavikUpdateService *updateService READ updateService WRITE setUpdateService NOTIFY storeChanged)
    // [{barHeight, fill ("accent" or "ringTrack"), dayLabel}], oldest day first.
    Q_PROPERTY(QVariantList dailyBars READ dailyBars NOTIFY metricsChanged)
    // [{symbol, title, countText}]: the leading file types, as the quick panel's strip shows them.
    Q_PROPERTY(QVariantList typeCells READ typeCells NOTIFY metricsChanged)
    // viewLogs, undoLast, settings, pinnedHeading, update, updateUnavailable.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString appVersionText READ appVersionText NOTIFY textsChanged)
    Q_PROPERTY(bool hasUndoable READ hasUndoable NOTIFY hasUndoableChanged)
    // [{id, name, isEnabled}] in the rules' order.
    Q_PROPERTY(QVariantList pinnedRules READ pinnedRules NOTIFY rulesChanged)
    Q_PROPERTY(bool isUpdateEnabled READ isUpdateEnabled NOTIFY updateStateChanged)
    // False in a build that cannot check for updates: the footer says so under its greyed-out button.
    Q_PROPERTY(bool isUpdateConfigured READ isUpdateConfigured NOTIFY updateStateChanged)

public:
    static constexpr double chartBarMaximum = 44;
    static constexpr double chartBarMinimum = 3;

    explicit SidebarOverviewPresentation(QObject *parent = nullptr);

    ZavikStore *store() const { return m_store; }
    void setStore(ZavikStore *store);
    ZavikUpdateService *updateService() const { return m_updateService; }
    void setUpdateService(ZavikUpdateService *service);
    // Replaces the program's calls (tests).
    void setCalls(SidebarCalls calls) { m_calls = std::move(calls); }

    // The busiest day (`QuickHistoryPresentation::maxDailyItems`) is full height; an empty day keeps a stub.
    static double barHeight(qint64 count, qint64 divisor);

    QVariantList dailyBars() const;
    QVariantList typeCells() const;
    QVariantMap texts() const;
    QString appVersionText() const;
    bool hasUndoable() const { return m_hasUndoable; }
    QVariantList pinnedRules() const;
    bool isUpdateEnabled() const;
    bool isUpdateConfigured() const;

    Q_INVOKABLE void showLogs();
    Q_INVOKABLE void undoLast();
    Q_INVOKABLE void openSettings();
    // The pinned rule's switch: a rule that is gone changes nothing in the store.
    Q_INVOKABLE void setRuleEnabled(const QString &ruleID, bool isEnabled);
    // Installs a downloaded update, or else checks for one.
    Q_INVOKABLE void checkForUpdates();

Q_SIGNALS:
    void storeChanged();
    void metricsChanged();
    void textsChanged();
    void hasUndoableChanged();
    void rulesChanged();
    void updateStateChanged();

private:
    ZavikLanguage language() const;
    void refreshHasUndoable();

    QPointer<ZavikStore> m_store;
    QPointer<ZavikUpdateService> m_updateService;
    const SidebarCalls &calls() const { return m_calls ? *m_calls : SidebarCalls::program(); }

    std::optional<SidebarCalls> m_calls;
    bool m_hasUndoable = false;
};
