/*
 * Holds the state, message and visibility of an update notice and announces each change. The
 * showing methods build their text in the language current at that moment and pass it to show,
 * which stores everything before it emits changed, so listeners read a complete state.
 */
#include "app/update_panel_model.h"

#include "model/zavik_localizer.h"

UpdatePanelModel::UpdatePanelModel(std::function<ZavikLanguage()> language, QObject *parent)
    : QObject(parent), m_language(std::move(language))
{
}

QString UpdatePanelModel::downloadTitle() const
{
    return ZavikLocalizer::phrase(QStringLiteral("下载更新"), m_language());
}

QString UpdatePanelModel::closeTitle() const
{
    return ZavikLocalizer::text(ZavikLocalizationKey::close, m_language());
}

void UpdatePanelModel::showChecking()
{
    show(State::checking, ZavikLocalizer::phrase(QStringLiteral("检查中…"), m_language()));
}

void UpdatePanelModel::showNewVersion(const QString &version)
{
    show(State::newVersion, ZavikLocalizer::phrase(QStringLiteral("发现新版本 %@"), m_language(), {version}));
}

void UpdatePanelModel::showCurrentVersion(const QString &version)
{
    show(State::currentVersion, ZavikLocalizer::phrase(QStringLiteral("当前版本 %@"), m_language(), {version}));
}

void UpdatePanelModel::showError(const UpdateError &error)
{
    show(State::error, error.localizedDescription(m_language()));
}

void UpdatePanelModel::download()
{
    if (!canDownload()) return;
    // Listeners get changed and closed before downloadRequested, so the notice is already gone
    // when the download is asked for.
    close();
    Q_EMIT downloadRequested();
}

void UpdatePanelModel::close()
{
    // A repeated close emits nothing, so closed comes once per showing.
    if (!m_visible) return;
    m_visible = false;
    Q_EMIT changed();
    Q_EMIT closed();
}

void UpdatePanelModel::show(State state, const QString &message)
{
    m_visible = true;
    m_state = state;
    m_message = message;
    Q_EMIT changed();
}
