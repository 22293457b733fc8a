/*
 * Works out the update badge's symbol, label and tooltip, and passes a press on to the update
 * service. UpdateBadgePresentation stores no look: look() reads the service and the store's
 * language at each call and leaves the choice to updateBadgeLook(). QML reads again on changed,
 * which is sent when the language or the service's state changes, or when either object is
 * replaced.
 */
#include "ui/shell/update_badge_presentation.h"

#include "model/zavik_localizer.h"

#include <cmath>

QString downloadProgressText(double progress, ZavikLanguage language)
{
    // std::round rounds halves away from zero, as the percentage must.
    return ZavikLocalizer::phrase(QStringLiteral("下载 %d%%"), language, {qint64(std::round(progress * 100))});
}

UpdateBadgeLook updateBadgeLook(const QString &version, bool isDownloading, std::optional<double> progress,
                                bool isReadyToInstall, ZavikLanguage language)
{
    // From here on a progress value implies a running download, so the label below needs to test
    // only progress.
    if (!isDownloading) progress.reset();
    // Whole rows with the version or the share in them, so each language places them its own way.
    const QString downloading = ZavikLocalizer::phrase(QStringLiteral("下载中 %@"), language, {version});
    // For version 2.1, a ready update shows the restart text twice; one merely offered shows v2.1.
    // A download at 0.426 shows 43 percent as its label and the version in its tooltip; with no
    // progress known, both carry the version.
    if (isReadyToInstall) {
        const QString restart = ZavikLocalizer::phrase(QStringLiteral("重启完成更新"), language);
        return {QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), restart, restart};
    }
    if (!isDownloading)
        return {QStringLiteral("sparkles"), QLatin1Char('v') + version,
                ZavikLocalizer::phrase(QStringLiteral("下载更新 %@"), language, {version})};
    const QString label = progress ? downloadProgressText(*progress, language) : downloading;
    return {QStringLiteral("arrow.down.circle.fill"), label, downloading};
}

UpdateBadgePresentation::UpdateBadgePresentation(QObject *parent)
    : QObject(parent)
{
}

void UpdateBadgePresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Without this the old store, if still alive, would go on sending changed through this object.
    if (m_store) disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) connect(m_store, &ZavikStore::appLanguageChanged, this, &UpdateBadgePresentation::changed);
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

void UpdateBadgePresentation::setUpdateService(ZavikUpdateService *service)
{
    if (m_updateService == service) return;
    if (m_updateService) disconnect(m_updateService, nullptr, this, nullptr);
    m_updateService = service;
    if (m_updateService) followUpdateState(m_updateService.data(), this, &UpdateBadgePresentation::changed);
    // Both properties name storeChanged as their notifier, so a new service sends it too.
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

bool UpdateBadgePresentation::isShown() const
{
    return m_updateService && m_updateService->availableVersion().has_value();
}

UpdateBadgeLook UpdateBadgePresentation::look() const
{
    if (!isShown()) return {};
    // isShown() has just confirmed the service and its version, so both can be dereferenced. The
    // store may be absent, and then the system language is used.
    return updateBadgeLook(*m_updateService->availableVersion(), m_updateService->isDownloadingUpdate(),
                           m_updateService->updateDownloadProgress(), m_updateService->isUpdateReadyToInstall(),
                           m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void UpdateBadgePresentation::activate()
{
    // With no service or no offered version, a press does nothing.
    if (isShown()) m_updateService->downloadVisibleUpdateInBackground();
}
