/*
 * Turns the store's folders and exclusions into the rows, count line and texts that the panel
 * binds to, and carries its two commands back to the store. Nothing is cached: each getter reads
 * m_store when it is called, so it is the changed signal that makes a view read again, and
 * setStore joins the store's signals to it. Without a store the lists and the count line are
 * empty, the texts are still given, for ZavikLanguage::system, and the commands do nothing.
 */
#include "ui/rules/monitored_folders_presentation.h"

#include "model/path_components.h"
#include "model/record_coding.h"
#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <algorithm>

using namespace Qt::StringLiterals;

MonitoredFoldersPresentation::MonitoredFoldersPresentation(QObject *parent) : QObject(parent) {}

void MonitoredFoldersPresentation::setStore(ZavikStore *store)
{
    if (m_store == store) return;
    // Without this the former store would go on triggering changed. The exchange leaves
    // m_connections empty for the new store's connections.
    for (const QMetaObject::Connection &connection : std::exchange(m_connections, {}))
        disconnect(connection);
    m_store = store;
    if (store) {
        // The language belongs here too: status, count and fixed texts are translated on reading,
        // so a switch of language has to make the view read them again.
        for (const auto signal : {&ZavikStore::foldersChanged, &ZavikStore::exclusionsChanged, &ZavikStore::appLanguageChanged})
            m_connections.append(connect(store, signal, this, &MonitoredFoldersPresentation::changed));
    }
    Q_EMIT storeChanged();
    Q_EMIT changed();
}

ZavikLanguage MonitoredFoldersPresentation::language() const
{
    return m_store ? m_store->appLanguage() : ZavikLanguage::system;
}

QVariantList MonitoredFoldersPresentation::folders() const
{
    QVariantList rows;
    if (!m_store) return rows;
    const ZavikLanguage lang = language();
    for (const MonitoredFolder &folder : m_store->folders()) {
        const QString path = folder.url.toLocalFile();
        rows.append(QVariantMap{
            {u"id"_s, zavik::uuidText(folder.id)},
            {u"name"_s, zavik::displayedName(path)},
            {u"path"_s, path},
            {u"isEnabled"_s, folder.isEnabled},
            {u"statusText"_s, ZavikLocalizer::phrase(folder.isEnabled ? u"已启用"_s : u"已暂停"_s, lang)},
            {u"countText"_s, ZavikLocalizer::phrase(u"%d 个文件"_s, lang, {qlonglong(folder.fileCount)})},
        });
    }
    return rows;
}

QVariantList MonitoredFoldersPresentation::whitelist() const
{
    QVariantList rows;
    if (!m_store) return rows;
    for (const ExclusionRule &entry : m_store->folderWhitelist()) {
        rows.append(QVariantMap{
            {u"id"_s, zavik::uuidText(entry.id)},
            {u"name"_s, zavik::displayedName(entry.value)},
            {u"path"_s, entry.value},
        });
    }
    return rows;
}

QString MonitoredFoldersPresentation::countText() const
{
    if (!m_store) return {};
    const auto &all = m_store->folders();
    // Only the first number leaves out paused folders: three folders with one paused and two
    // whitelist entries give 2 and 2.
    const qlonglong enabled = std::ranges::count_if(all, [](const MonitoredFolder &f) { return f.isEnabled; });
    return ZavikLocalizer::phrase(u"%d 个监控，%d 个白名单"_s, language(),
                                  {enabled, qlonglong(m_store->folderWhitelist().size())});
}

QVariantMap MonitoredFoldersPresentation::texts() const
{
    const ZavikLanguage lang = language();
    const auto phrase = [lang](const QString &source) { return ZavikLocalizer::phrase(source, lang); };
    return {
        {u"title"_s, phrase(u"文件夹管理"_s)},
        {u"note"_s, phrase(u"监控文件夹参与扫描和实时监听；白名单文件夹不会受到任何规则控制。"_s)},
        {u"closeHelp"_s, phrase(u"关闭"_s)},
        {u"monitoredTitle"_s, phrase(u"监控文件夹"_s)},
        {u"monitoredEmptyTitle"_s, phrase(u"尚未选择文件夹"_s)},
        {u"monitoredEmptyMessage"_s, phrase(u"选择一个文件夹后，Zavik 会在这里显示当前监控目录。"_s)},
        {u"whitelistTitle"_s, phrase(u"白名单文件夹"_s)},
        {u"whitelistEmptyTitle"_s, phrase(u"尚未添加白名单文件夹"_s)},
        {u"whitelistEmptyMessage"_s, phrase(u"白名单目录内的文件不会受到任何规则控制。"_s)},
        {u"excluded"_s, phrase(u"不参与规则"_s)},
        {u"removeHelp"_s, phrase(u"移除白名单"_s)},
        {u"footer"_s, phrase(u"可以选择下载、桌面或任意子目录。"_s)},
        {u"addWhitelist"_s, phrase(u"添加白名单"_s)},
        {u"continueSelection"_s, phrase(u"继续选择"_s)},
    };
}

void MonitoredFoldersPresentation::setFolderEnabled(const QString &folderId, bool enabled)
{
    const std::optional<QUuid> id = zavik::uuidFromText(folderId);
    if (!m_store || !id) return;
    // A copy of the list, edited and then handed back whole through setFolders, so that the store
    // learns of the change; editing the copy alone would alter nothing.
    QList<MonitoredFolder> folders = m_store->folders();
    const auto found = std::ranges::find(folders, *id, &MonitoredFolder::id);
    // Stops before the write when nothing would change, which also spares a needless update of
    // monitoring and a save.
    if (found == folders.end() || found->isEnabled == enabled) return;
    found->isEnabled = enabled;
    m_store->setFolders(std::move(folders));
    // Monitoring and the saved state must both see the new value: the write comes first.
    if (m_calls.updateFolderMonitoring) m_calls.updateFolderMonitoring(*m_store);
    // m_store is tested again because the calls before it run other code; if the store is
    // destroyed there, the QPointer is null.
    if (m_store && m_calls.savePreferences) m_calls.savePreferences(*m_store);
}

void MonitoredFoldersPresentation::removeWhitelist(const QString &exclusionId)
{
    // A text that does not parse as an id is dropped here and never reaches the store.
    if (const std::optional<QUuid> id = zavik::uuidFromText(exclusionId); m_store && id)
        m_store->removeFolderWhitelist(*id);
}
