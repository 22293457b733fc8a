#pragma once

#include "cleanup/trash_scanner.h"
#include "engine/made_result_verdicts.h"
#include "model/app_residual_record.h"
#include "persistence/persistence_error.h"
#include "persistence/searchable_index.h"
#include "persistence/serial_queue.h"
#include "persistence/zavik_storage_namespace.h"
#include "platform/autostart_entry.h"
#include "platform/file_manager.h"
#include "platform/folder_access.h"
#include "platform/launch_agent_manager.h"
#include "platform/mount_table.h"
#include "scanning/content_search_indexer.h"
#include "scanning/file_scanner.h"
#include "scanning/folder_monitor.h"
#include "scanning/trash_monitor.h"
#include "store/store_timer.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

namespace zavik {
class KeyStore;
}

// What the store takes from its surroundings, so that tests can give it a temporary data directory, an
// in-memory key store, a fixed clock and timers that wait on that clock. The defaults are the real ones.
struct ZavikStoreDependencies {
    QString dataDirectory = ZavikStorageNamespace::appSupportDirectory();
    std::shared_ptr<zavik::KeyStore> keyStore; // null: the user's key store and the process-wide key cache
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    StoreTimerFactory makeTimer = &StoreTimer::make;
    // Calls the action on the store's thread once the delay has passed; a single-shot timer when empty.
    std::function<void(std::chrono::milliseconds delay, std::function<void()> action)> runLater;
    // Runs work off the store's thread; the store's low-priority pool when empty.
    std::function<void(std::function<void()> work)> runInBackground;
    // Runs work the user waits for (Dry Run builds, conflict checks) off the store's thread; the shared
    // pool when empty.
    std::function<void(std::function<void()> work)> runUserInitiated;
    // Login item, keep-alive agent and folder-access probe: where they look and what they run.
    zavik::AutostartEntry autostartEntry = zavik::AutostartEntry::forCurrentUser();
    zavik::LaunchAgentManager::Surroundings launchAgents = zavik::LaunchAgentManager::Surroundings::current();
    std::function<zavik::FolderAccess(const QString &path)> folderAccess = &zavik::folderAccess;
    // Extracts the text of chosen files; the store's content indexer when empty.
    std::function<ContentSearchIndex(const QList<FileRecord> &files, ContentSearchIndexer::Options options,
                                     const zavik::CancellationToken &cancel)>
        indexContent;
    // Desktop search index: opens the index in the given folder; none leaves the store without one.
    std::function<std::shared_ptr<SearchableIndex>(const QString &directory)> openSpotlightIndex;
    // Trash: scans the user's Trash folders; the real ones when empty.
    std::function<TrashScanResult(const zavik::CancellationToken &cancellation)> scanTrash;
    // Leftover scans: the targeted scan of the given removed applications, or the full scan without
    // targets; the real scanner when empty.
    std::function<QList<AppResidualRecord>(const std::optional<QList<AppResidualScanTarget>> &targets,
                                           const zavik::CancellationToken &cancellation)>
        appResidualScanner;
    // The Trash monitor behind the application sweep, given the callback for each changed path; the real
    // one when empty.
    std::function<std::unique_ptr<TrashMonitor>(TrashMonitor::OnTrashChanged onChange)> makeTrashMonitor;
    // Scanning: lists the files git tracks in a repository the walk meets; git itself when empty.
    FileScanner::GitRunner gitTrackedFiles;
    // Execution and Dry Runs: the creation date of a file's folder, for the new-folder guard.
    std::function<std::optional<QDateTime>(const QUrl &fileURL)> sourceDirectoryCreatedAt =
        &FileScanner::sourceDirectoryCreatedAt;
    // Execution: asked before each file step of every file-operation service the store makes; none by default.
    zavik::FileManager::FaultHook fileFaults;
    // Operation ledger: asked before each log is sealed for it; an error refuses that log as a failed
    // write would. None by default.
    std::function<std::optional<zavik::PersistenceError>()> ledgerFaults;
    // Folder monitoring: makes the store's monitor with the callback it hands each batch to; the real
    // inotify one when empty. Tests make one they feed by hand.
    std::function<std::unique_ptr<FolderMonitor>(FolderMonitor::OnChange onChange)> makeFolderMonitor;
    // Scheduled scans: timers that keep counting while the computer sleeps.
    StoreTimerFactory makeBootClockTimer = &StoreTimer::makeBootClock;
    // Trash clean-up: told of each item between the Trash's last check and its deletion (on the worker
    // thread); none by default.
    std::function<void(const QString &itemPath)> afterTrashItemCheck;
    // Rule sync: the mount table the sync folder is checked against, and the executor its passes run
    // on one at a time (a worker thread of the store's own when null).
    std::function<QList<zavik::MountEntry>()> readMountTable = &zavik::readMountTable;
    std::shared_ptr<zavik::SerialExecutor> ruleSyncExecutor;
    // Plan building: what was read of copies and archives already made, shared by every road that builds
    // plans; a fresh one when null. Tests hand in one whose readers count the bytes.
    std::shared_ptr<MadeResultVerdicts> madeResults;
};
