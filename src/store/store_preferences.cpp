#include "store/zavik_store.h"

#include "model/standardized_path.h"
#include "model/zavik_localizer.h"

#include <QDir>

using namespace zavik;
using namespace Qt::StringLiterals;

void ZavikStore::savePreferences()
{
    verifyStoreThread("savePreferences");
    setKeepMenuBarItemVisible(true);
    if (m_keepAliveAfterDockQuit) {
        if (const auto removed = launchAgentManager().uninstall(); !removed) {
            reportKeepAliveRemovalFailure(removed.error());
        } else {
            // The new inspection finds no agent, which turns the old preference off for good.
            refreshKeepAliveStatus(true);
            setStatusMessage(ZavikLocalizer::phrase(u"旧后台常驻已移除"_s, m_appLanguage));
        }
    }
    saveState();
}

void ZavikStore::cleanupPolicyDidChange()
{
    verifyStoreThread("cleanupPolicyDidChange");
    savePreferences();
    if (m_cleanupPolicy.appSweepEnabled) {
        startAppSweepTrashMonitoring();
        QMetaObject::invokeMethod(
            this, [this] { refreshTrashRecordsNow(false); }, Qt::QueuedConnection);
    }
    updateDiskImageAutoEjectMonitoring();
    scheduleCleanupPolicyEvaluation();
}

void ZavikStore::refreshFullDiskAccessStatus()
{
    verifyStoreThread("refreshFullDiskAccessStatus");
    const bool before = m_hasFullDiskAccess;
    // Linux has no such permission, but a sandbox or a folder's own modes can still keep us out. Only a
    // refusal counts: a watched folder on a drive that is not plugged in is no reason to ask the user.
    QStringList paths{QDir::homePath()};
    for (const MonitoredFolder &folder : m_folders)
        if (folder.isEnabled) paths.append(standardizedPath(folder.url));
    const bool granted = std::ranges::none_of(
        paths, [this](const QString &path) { return m_dependencies.folderAccess(path) == FolderAccess::refused; });
    setHasFullDiskAccess(granted);
    // Folders refused before get their watches now, even though the set of folders is the same.
    if (granted != before) restartFolderMonitoring();
}
