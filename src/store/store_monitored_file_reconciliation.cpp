#include "store/zavik_store.h"

#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik;

namespace {

// Where a completed action leaves its files: the locations to read again and whether the source is gone.
struct ActionFootprint {
    bool rereadsSource = false;
    bool rereadsDestination = false;
    bool removesSource = false;
};

ActionFootprint footprintOf(RuleActionKind kind)
{
    switch (kind) {
    case RuleActionKind::assignLocalTag:
    case RuleActionKind::assignFinderTag:
    case RuleActionKind::runShellScript:
    case RuleActionKind::runAppleScript:
    case RuleActionKind::runJavaScriptAutomation:
    case RuleActionKind::runShortcut:
        return {true, false, false};
    case RuleActionKind::copyToFolder:
    case RuleActionKind::compressToArchive:
        return {true, true, false};
    case RuleActionKind::moveToFolder:
    case RuleActionKind::archiveToFolder:
    case RuleActionKind::renameWithDate:
    case RuleActionKind::renameWithTemplate:
    case RuleActionKind::moveToTrash:
    case RuleActionKind::deletePermanently:
        return {false, true, true};
    }
    return {};
}

bool liesInside(const QString &path, const QStringList &folderPaths)
{
    return std::ranges::any_of(folderPaths, [&](const QString &folder) { return isPathUnder(path, folder); });
}

} // namespace

// Executed plans change the file list without a rescan: what their completed logs say vanished leaves
// the list, and what they created or changed is read again.
void ZavikStore::reconcileMonitoredFilesAfterOperationLogs(const QList<OperationLog> &logs)
{
    verifyStoreThread("reconcileMonitoredFilesAfterOperationLogs");
    if (logs.isEmpty()) return;
    const QStringList folderPaths = enabledMonitoredFolderPaths();
    if (folderPaths.isEmpty()) return;
    QStringList prefixes;
    for (const QString &path : folderPaths) prefixes.append(standardizedPath(path));

    QList<QUrl> rereads;
    QList<QUrl> removed;
    for (const OperationLog &log : logs) {
        const ActionFootprint footprint = footprintOf(log.actionKind);
        if (footprint.rereadsSource) rereads.append(log.sourceURL);
        if (footprint.rereadsDestination && !log.destinationURL.isEmpty()) rereads.append(log.destinationURL);
        if (footprint.removesSource && liesInside(standardizedPath(log.sourceURL), prefixes))
            removed.append(log.sourceURL);
    }

    // One batch, so a destination folder is judged once for all the files that landed in it.
    QList<std::pair<QUrl, QUrl>> watched;
    watched.reserve(rereads.size());
    for (const QUrl &url : rereads) {
        const QUrl fileURL = standardizedFileURL(url);
        const std::optional<QString> folderPath =
            ScanReconciler::monitoredFolderPath(urlPath(fileURL), folderPaths);
        if (folderPath) watched.append({fileURL, standardizedFileURL(QUrl::fromLocalFile(*folderPath + u'/'))});
    }
    QList<QString> order;
    QHash<QString, FileRecord> recordsByPath;
    for (std::optional<FileRecord> &record : m_scanner->records(watched, false, false)) {
        if (!record) continue;
        const QString path = urlPath(standardizedFileURL(record->url));
        if (!recordsByPath.contains(path)) order.append(path);
        recordsByPath.insert(path, std::move(*record));
    }
    QList<FileRecord> records;
    for (const QString &path : order) records.append(recordsByPath.value(path));
    applyIncrementalMonitoredFileChanges(records, removed, {});
}
