/*
 * Feeds the overview card from the store and the update service, and carries its presses back to
 * them. The lists and texts are worked out afresh on each read, so the view stays current only
 * because the setters wire the sources' signals to this object's own. The undo flag alone is kept
 * between reads, since finding it means looking through the logs. With no store the lists are
 * empty and the texts use the system language; with no update service the update button is off.
 */
#include "ui/sidebar/sidebar_overview_presentation.h"

#include "model/undoable_logs.h"
#include "model/zavik_localizer.h"
#include "ui/kit/pinned_rule_rows.h"
#include "ui/shell/app_version_text.h"
#include "ui/tray/quick_history_presentation.h"

#include <algorithm>

SidebarOverviewPresentation::SidebarOverviewPresentation(QObject *parent) : QObject(parent) {}

void SidebarOverviewPresentation::setStore(ZavikStore *store)
{
    // Setting the same store again must stop here: connecting twice would deliver each signal
    // twice.
    if (m_store == store) return;
    // Also drops the language lambda below, because it is connected with this object as its
    // context.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ZavikStore::historicalOrganizationMetricsChanged, this,
                &SidebarOverviewPresentation::metricsChanged);
        // Day labels and pinned rule rows are built with the language too, so the bars and the
        // rules must be read again along with the texts.
        connect(m_store, &ZavikStore::appLanguageChanged, this, [this] {
            Q_EMIT textsChanged();
            Q_EMIT metricsChanged();
            Q_EMIT rulesChanged();
        });
        // Goes through a refresh, so that a log change which leaves the undo flag as it was does
        // not disturb the view.
        connect(m_store, &ZavikStore::logsChanged, this, &SidebarOverviewPresentation::refreshHasUndoable);
        connect(m_store, &ZavikStore::rulesChanged, this, &SidebarOverviewPresentation::rulesChanged);
    }
    // Needed for a null store as well: it brings the flag back to false.
    refreshHasUndoable();
    Q_EMIT storeChanged();
    Q_EMIT metricsChanged();
    Q_EMIT textsChanged();
    Q_EMIT rulesChanged();
}

void SidebarOverviewPresentation::setUpdateService(ZavikUpdateService *service)
{
    if (m_updateService == service) return;
    if (m_updateService) disconnect(m_updateService, nullptr, this, nullptr);
    m_updateService = service;
    if (m_updateService) {
        connect(m_updateService, &ZavikUpdateService::isDownloadingUpdateChanged, this,
                &SidebarOverviewPresentation::updateStateChanged);
        connect(m_updateService, &ZavikUpdateService::isUpdateReadyToInstallChanged, this,
                &SidebarOverviewPresentation::updateStateChanged);
    }
    // The two source properties share this signal, so it also announces a new update service.
    Q_EMIT storeChanged();
    Q_EMIT updateStateChanged();
}

double SidebarOverviewPresentation::barHeight(qint64 count, qint64 divisor)
{
    // With a divisor of 10, a count of 5 gives 5 * 44 / 10 = 22; a count of 0 is raised to 3. The
    // divisor must be above zero.
    return std::max(double(count) * chartBarMaximum / double(divisor), chartBarMinimum);
}

ZavikLanguage SidebarOverviewPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QVariantList SidebarOverviewPresentation::dailyBars() const
{
    if (!m_store) return {};
    // One copy serves both the divisor and the bars, so the heights are scaled against the same
    // days they show.
    const HistoricalOrganizationMetrics metrics = m_store->historicalOrganizationMetrics();
    const qint64 divisor = QuickHistoryPresentation::maxDailyItems(metrics);
    QVariantList bars;
    for (const HistoricalDailyStat &stat : metrics.recentDailyStats)
        bars.append(QVariantMap{
            {QStringLiteral("barHeight"), barHeight(stat.itemCount, divisor)},
            {QStringLiteral("fill"), stat.itemCount >= 1 ? QStringLiteral("accent") : QStringLiteral("ringTrack")},
            {QStringLiteral("dayLabel"), QuickHistoryPresentation::dayLabel(stat.date, language())}});
    return bars;
}

QVariantList SidebarOverviewPresentation::typeCells() const
{
    if (!m_store) return {};
    QVariantList cells;
    for (const HistoricalFileTypeStat &stat :
         QuickHistoryPresentation::leadingTypes(m_store->historicalOrganizationMetrics()))
        cells.append(QVariantMap{{QStringLiteral("symbol"), stat.systemImage},
                                 {QStringLiteral("title"), stat.title},
                                 {QStringLiteral("countText"), QString::number(stat.fileCount)}});
    return cells;
}

QVariantMap SidebarOverviewPresentation::texts() const
{
    const ZavikLanguage shown = language();
    // The Chinese literals are the source texts that phrase() looks up, so rewording one here
    // changes what is looked up.
    return {{QStringLiteral("viewLogs"), ZavikLocalizer::text(ZavikLocalizationKey::viewLogs, shown)},
            {QStringLiteral("undoLast"), ZavikLocalizer::text(ZavikLocalizationKey::undoLast, shown)},
            {QStringLiteral("settings"), ZavikLocalizer::text(ZavikLocalizationKey::settings, shown)},
            {QStringLiteral("pinnedHeading"), ZavikLocalizer::phrase(QStringLiteral("常用规则"), shown)},
            {QStringLiteral("update"), ZavikLocalizer::phrase(QStringLiteral("检查更新..."), shown)},
            {QStringLiteral("updateUnavailable"), ZavikLocalizer::phrase(QStringLiteral("此版本不检查更新"), shown)}};
}

bool SidebarOverviewPresentation::isUpdateConfigured() const
{
    return m_updateService && m_updateService->isUpdateCheckingConfigured();
}

QString SidebarOverviewPresentation::appVersionText() const
{
    return currentAppVersionText(language());
}

void SidebarOverviewPresentation::refreshHasUndoable()
{
    const bool has = m_store && hasUndoableLog(m_store->logs());
    // Signals only on a real change of the flag.
    if (has == m_hasUndoable) return;
    m_hasUndoable = has;
    Q_EMIT hasUndoableChanged();
}

QVariantList SidebarOverviewPresentation::pinnedRules() const
{
    return m_store ? pinnedRuleRows(m_store->rules(), language()) : QVariantList();
}

bool SidebarOverviewPresentation::isUpdateEnabled() const
{
    // The configured check comes first because it also proves the service is not null. While a
    // download runs the button is off, unless an update is already waiting to be installed.
    return isUpdateConfigured() &&
           (!m_updateService->isDownloadingUpdate() || m_updateService->isUpdateReadyToInstall());
}

void SidebarOverviewPresentation::showLogs()
{
    // The call may be left unset, as in a table given by a test, and calling an empty
    // std::function throws.
    if (calls().showHistoryPanel) calls().showHistoryPanel(OperationHistoryFilter::background);
}

void SidebarOverviewPresentation::undoLast()
{
    if (m_store && m_hasUndoable) calls().undoLast(*m_store);
}

void SidebarOverviewPresentation::openSettings()
{
    if (!m_store) return;
    if (!m_store->isSettingsWindowPresented()) m_store->setIsSettingsWindowPresented(true);
    if (calls().showMainWindow) calls().showMainWindow(AppSection::dashboard);
}

void SidebarOverviewPresentation::setRuleEnabled(const QString &ruleID, bool isEnabled)
{
    // Text that is not a UUID parses to a null id, which the next line turns away.
    const QUuid id(ruleID);
    if (m_store && !id.isNull()) calls().setRulesEnabled(*m_store, {id}, isEnabled);
}

void SidebarOverviewPresentation::checkForUpdates()
{
    // Asked again here because QML can invoke this whatever the button shows; it also guarantees a
    // service for the lines below.
    if (!isUpdateEnabled()) return;
    if (m_updateService->isUpdateReadyToInstall())
        m_updateService->installDownloadedUpdateAndRelaunch();
    else
        m_updateService->checkForUpdatesWithPanel();
}
