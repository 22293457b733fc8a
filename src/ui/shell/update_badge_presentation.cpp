#include "ui/shell/update_badge_presentation.h"

#include "model/zavik_localizer.h"

#include <cmath>

UpdateBadgeLook updateBadgeLook(const QString &version, bool isDownloading, std::optional<double> progress,
                                bool isReadyToInstall, ZavikLanguage language)
{
    const auto phrase = [language](const char16_t *source) {
        return ZavikLocalizer::phrase(QString::fromUtf16(source), language);
    };
    if (!isDownloading) progress.reset();
    const QString downloading = phrase(u"下载中") + QLatin1Char(' ') + version;
    if (isReadyToInstall) {
        const QString restart = phrase(u"重启完成更新");
        return {QStringLiteral("arrow.triangle.2.circlepath.circle.fill"), restart, restart};
    }
    if (!isDownloading)
        return {QStringLiteral("sparkles"), QLatin1Char('v') + version,
                phrase(u"下载更新") + QLatin1Char(' ') + version};
    // std::round rounds halves away from zero, as the badge's percentage must.
    const QString label = progress ? QStringLiteral("%1 %2%").arg(phrase(u"下载")).arg(qint64(std::round(*progress * 100)))
                                   : downloading;
    return {QStringLiteral("arrow.down.circle.fill"), label, downloading};
}

UpdateBadgePresentation::UpdateBadgePresentation(QObject *parent)
    : QObject(parent)
{
}

void UpdateBadgePresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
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
    return updateBadgeLook(*m_updateService->availableVersion(), m_updateService->isDownloadingUpdate(),
                           m_updateService->updateDownloadProgress(), m_updateService->isUpdateReadyToInstall(),
                           m_store ? m_store->appLanguage() : ZavikLanguage::system);
}

void UpdateBadgePresentation::activate()
{
    if (isShown()) m_updateService->downloadVisibleUpdateInBackground();
}
