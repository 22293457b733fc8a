/*
 * Manages the folder that rules are synced through and the code that carries the sync key.
 * Choosing a folder builds a new sync service for it, stops watching folders inside it, saves and
 * asks for a pass. An entered code is verified by that service if there is one, and only then
 * stored as the key. The service exists only while a folder is set, and other methods test for it
 * to learn whether syncing is possible.
 */
#include "store/zavik_store.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"
#include "store/when_finished.h"
#include "sync/rule_sync_code.h"

#include <QFile>
#include <QFileInfo>

using namespace zavik;

void ZavikStore::setRuleSyncFolder(std::optional<RuleSyncFolder> folder)
{
    verifyStoreThread("setRuleSyncFolder");
    // Setting the same folder again keeps the running service and emits nothing.
    if (m_ruleSyncFolder == folder) return;
    m_ruleSyncFolder = std::move(folder);
    m_ruleSyncService.reset();
    if (m_ruleSyncFolder) {
        // The executor is made once and kept when the folder changes, so the services of the old
        // and the new folder share one queue.
        if (!m_ruleSyncExecutor)
            m_ruleSyncExecutor = m_dependencies.ruleSyncExecutor
                                     ? m_dependencies.ruleSyncExecutor
                                     : std::make_shared<SerialQueue>(QStringLiteral("Rule sync"));
        auto fileStore = std::make_shared<const ICloudRuleSyncFileStore>(
            m_ruleSyncFolder->path, QFile::encodeName(m_ruleSyncFolder->mountPoint), m_dependencies.readMountTable);
        // The callback captures the key object rather than the store, so calling it reads no store
        // members.
        m_ruleSyncService = std::make_unique<RuleSyncService>(
            std::move(fileStore), [key = m_ruleSyncKey](bool mayCreate) { return key->authenticationKey(mayCreate); },
            m_ruleSyncExecutor, m_dependencies.now);
    }
    // Emitted last, so a slot already finds the service that belongs to the new folder.
    Q_EMIT ruleSyncFolderChanged();
}

void ZavikStore::setRuleSyncNeedsCode(bool value)
{
    assign(m_ruleSyncNeedsCode, value, &ZavikStore::ruleSyncNeedsCodeChanged);
}

// Kept as its source phrase (or a description the table lacks), so it reads in the language of the moment.
QString ZavikStore::ruleSyncCodeError() const
{
    return ZavikLocalizer::phrase(m_ruleSyncCodeError, m_appLanguage);
}

void ZavikStore::setRuleSyncCodeError(QString value)
{
    assign(m_ruleSyncCodeError, std::move(value), &ZavikStore::ruleSyncCodeErrorChanged);
}

bool ZavikStore::isICloudDocumentsURL(const QUrl &url) const
{
    // Goes by the chosen folder alone: while none is set, no URL matches.
    return m_ruleSyncFolder && isPathUnder(resolvedPath(url), resolvedPath(m_ruleSyncFolder->path));
}

bool ZavikStore::removeICloudFoldersIfNeeded()
{
    verifyStoreThread("removeICloudFoldersIfNeeded");
    QList<MonitoredFolder> kept;
    for (const MonitoredFolder &folder : m_folders)
        if (!isICloudDocumentsURL(folder.url)) kept.append(folder);
    if (kept.size() == m_folders.size()) return false;
    setFolders(std::move(kept));
    // The event IDs are keyed by local path, and those of the dropped folders go with them.
    m_folderMonitorEventIDs.removeIf(
        [this](const auto &entry) { return isICloudDocumentsURL(QUrl::fromLocalFile(entry.key())); });
    // True tells the caller that the watched folders changed and monitoring has to be updated.
    return true;
}

bool ZavikStore::chooseRuleSyncFolder(const QString &chosen)
{
    verifyStoreThread("chooseRuleSyncFolder");
    const QString path = resolvedPath(chosen);
    const auto refuse = [this](const QString &phrase) {
        setLastError(ZavikLocalizer::phrase(phrase, m_appLanguage));
        return false;
    };
    if (chosen.isEmpty() || !QFileInfo(path).isDir()) return refuse(QStringLiteral("同步文件夹不存在。"));
    // Only this direction is refused. With /W watched, choosing /W/sync fails; choosing /S while
    // /S/docs is watched succeeds, and /S/docs is no longer watched.
    for (const MonitoredFolder &folder : m_folders)
        if (isPathUnder(path, resolvedPath(folder.url)))
            return refuse(QStringLiteral("同步文件夹不能位于监控文件夹内：规则可能移动或删除同步文件。"));

    const auto mount = mountHolding(m_dependencies.readMountTable(), QFile::encodeName(path));
    // Has to come before removeICloudFoldersIfNeeded, which compares against the folder set here.
    // If no mount is found, the mount point stays empty.
    setRuleSyncFolder(RuleSyncFolder{path, mount ? QFile::decodeName(mount->mountPoint) : QString()});
    setRuleSyncNeedsCode(false);
    if (removeICloudFoldersIfNeeded()) updateFolderMonitoring();
    saveState();
    setStatusMessage(
        ZavikLocalizer::phrase(QStringLiteral("已设置同步文件夹：%@"), m_appLanguage, {QFileInfo(path).fileName()}));
    syncRulesNow();
    return true;
}

std::optional<QString> ZavikStore::ruleSyncCode()
{
    verifyStoreThread("ruleSyncCode");
    const auto key = m_ruleSyncKey->syncKey();
    if (!key) {
        setLastError(key.error().description());
        return std::nullopt;
    }
    // No key yet is not an error: the caller gets nothing, and no message is set.
    if (!*key) return std::nullopt;
    return RuleSyncCode::text(**key);
}

void ZavikStore::enterRuleSyncCode(const QString &code)
{
    verifyStoreThread("enterRuleSyncCode");
    const auto key = RuleSyncCode::key(code);
    if (!key) {
        setRuleSyncCodeError(QStringLiteral("同步码无效，请检查后重试。"));
        return;
    }
    // The key is stored first. If that fails, the error is shown, the request for a code stays and
    // no pass starts.
    const auto accept = [this](const SymmetricKey &accepted) {
        if (const auto stored = m_ruleSyncKey->replace(accepted); !stored) {
            setRuleSyncCodeError(stored.error().description());
            return;
        }
        setRuleSyncCodeError(QString());
        setRuleSyncNeedsCode(false);
        Q_EMIT ruleSyncCodeAccepted();
        syncRulesNow();
    };
    // Without a folder there is nothing to check the code against, so it is stored at once.
    if (!m_ruleSyncService) return accept(*key);
    // The answer arrives after this method has returned, so the key is copied into the callback. A
    // refused code leaves the stored key as it was.
    whenFinished(this, m_ruleSyncService->verify(*key),
                 [this, accept, accepted = *key](const RuleSyncService::Result<void> &verified) {
                     if (verified) return accept(accepted);
                     using Kind = RuleSyncService::SyncError::Kind;
                     switch (verified.error().kind) {
                     case Kind::signedWithAnotherKey:
                     case Kind::authenticationFailed:
                         return setRuleSyncCodeError(QStringLiteral("此同步码与同步文件夹中的规则不匹配。"));
                     case Kind::unavailable:
                         return setRuleSyncCodeError(QStringLiteral("未找到 iCloud Drive，请先在系统设置中启用。"));
                     default:
                         return setRuleSyncCodeError(verified.error().description);
                     }
                 });
}
