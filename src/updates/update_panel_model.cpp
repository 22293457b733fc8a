/*
 * Holds what the update panel shows and turns it into text on demand. Each of the four show
 * functions goes through show(), which stores state, version and error together, makes the panel
 * visible and emits changed. The text getters ask m_language at the moment of reading. The panel
 * is left through close(), which download() also passes through before it asks for the download.
 */
#include "updates/update_panel_model.h"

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

QString UpdatePanelModel::title() const
{
    return ZavikLocalizer::phrase(QStringLiteral("检查更新"), m_language());
}

QString UpdatePanelModel::message() const
{
    const ZavikLanguage language = m_language();
    switch (m_state) {
    case State::checking:
        return ZavikLocalizer::phrase(QStringLiteral("检查中…"), language);
    case State::newVersion:
        return ZavikLocalizer::phrase(QStringLiteral("发现新版本 %@"), language, {m_version});
    case State::currentVersion:
        return ZavikLocalizer::phrase(QStringLiteral("当前版本 %@"), language, {m_version});
    case State::error:
        return m_error ? m_error->localizedDescription(language) : QString();
    }
    return {};
}

void UpdatePanelModel::showChecking()
{
    show(State::checking, {});
}

void UpdatePanelModel::showNewVersion(const QString &version)
{
    show(State::newVersion, version);
}

void UpdatePanelModel::showCurrentVersion(const QString &version)
{
    show(State::currentVersion, version);
}

void UpdatePanelModel::showError(const UpdateError &error)
{
    show(State::error, {}, error);
}

void UpdatePanelModel::download()
{
    if (!canDownload()) return;
    // Closing comes first, so canDownload() is already false when downloadRequested goes out, and
    // a second call starts nothing.
    close();
    Q_EMIT downloadRequested();
}

void UpdatePanelModel::close()
{
    // A hidden panel stays silent, so closed is emitted once for each showing.
    if (!m_visible) return;
    m_visible = false;
    Q_EMIT changed();
    Q_EMIT closed();
}

void UpdatePanelModel::show(State state, const QString &version, std::optional<UpdateError> error)
{
    m_visible = true;
    m_state = state;
    // Overwritten on every showing, so no version or error lingers from an earlier outcome.
    m_version = version;
    m_error = std::move(error);
    Q_EMIT changed();
}
