#include "store/zavik_store.h"

#include "model/localized_standard_compare.h"
#include "model/path_components.h"
#include "model/standardized_path.h"
#include "store/continue_in.h"
#include "store/promised_result.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

using namespace zavik;

namespace {

// What a worker found for one request: the locations its logs say vanished, and fresh records.
struct MonitoredFileRead {
    QList<QUrl> removed;
    QList<FileRecord> records;
};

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

// Thousands of files after a large run are read in pieces on all cores, folder by folder and in the order
// given within a folder. A piece shares its folders' project checks, so it keeps files that lie side by
// side together: a run that spread its files over many folders would otherwise list every folder again
// for each piece.
QList<std::optional<FileRecord>> readInPieces(const FileScanner &scanner, QList<std::pair<QUrl, QUrl>> watched)
{
    constexpr qsizetype pieceSize = 128;
    if (watched.size() <= pieceSize) return scanner.records(watched, false, false);
    QList<std::pair<QString, qsizetype>> byFolder; // folder path, position
    byFolder.reserve(watched.size());
    for (qsizetype i = 0; i < watched.size(); ++i)
        byFolder.append({parentPath(urlPath(watched.at(i).first)), i});
    std::ranges::sort(byFolder);
    QList<std::pair<QUrl, QUrl>> grouped;
    grouped.reserve(watched.size());
    for (const auto &entry : std::as_const(byFolder))
        grouped.append(std::move(watched[entry.second]));
    QList<QList<std::pair<QUrl, QUrl>>> pieces;
    for (qsizetype start = 0; start < grouped.size(); start += pieceSize)
        pieces.append(grouped.mid(start, pieceSize));
    const auto read = [&scanner](const QList<std::pair<QUrl, QUrl>> &piece) {
        return scanner.records(piece, false, false);
    };
    QList<std::optional<FileRecord>> found;
    found.reserve(watched.size());
    for (QList<std::optional<FileRecord>> &piece :
         QtConcurrent::blockingMapped<QList<QList<std::optional<FileRecord>>>>(pieces, read))
        found.append(std::move(piece));
    return found;
}

// Each file once (its last reading), in the order the file list sorts the files it gains, so that the
// pieces appended one after another end up as one sorted run. Positions are sorted and each record is
// moved once: thousands of records would otherwise travel through a hash table.
QList<FileRecord> readRecords(const FileScanner &scanner, QList<std::pair<QUrl, QUrl>> watched)
{
    QList<std::optional<FileRecord>> found = readInPieces(scanner, std::move(watched));
    QList<QString> paths(found.size());
    QHash<QString, qsizetype> lastReading;
    lastReading.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!found.at(i)) continue;
        paths[i] = urlPath(found.at(i)->url); // standardized when it was asked for
        lastReading.insert(paths.at(i), i);
    }
    // In the order the files were first asked for, where the sort leaves two names side by side.
    QList<qsizetype> order;
    order.reserve(lastReading.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        if (!found.at(i)) continue;
        if (const auto last = lastReading.constFind(paths.at(i)); last != lastReading.cend()) {
            order.append(*last);
            lastReading.erase(last);
        }
    }
    std::ranges::stable_sort(
        order, [&paths](qsizetype a, qsizetype b) { return localizedStandardCompare(paths.at(a), paths.at(b)) < 0; });
    QList<FileRecord> records;
    records.reserve(order.size());
    for (const qsizetype position : std::as_const(order))
        records.append(std::move(*found[position]));
    return records;
}

// Files to read again, each with the watched folder it lies in.
class WatchedFiles {
public:
    explicit WatchedFiles(QStringList folderPaths) : m_folderPaths(std::move(folderPaths)) {}

    // False for a file outside every watched folder, which is not read.
    bool add(const QUrl &url)
    {
        const QUrl fileURL = standardizedFileURL(url);
        const std::optional<QString> folderPath = ScanReconciler::monitoredFolderPath(urlPath(fileURL), m_folderPaths);
        if (!folderPath) return false;
        auto folderURL = m_folderURLs.constFind(*folderPath);
        if (folderURL == m_folderURLs.cend())
            folderURL = m_folderURLs.insert(*folderPath, standardizedFileURL(QUrl::fromLocalFile(*folderPath + u'/')));
        m_files.append({fileURL, *folderURL});
        return true;
    }
    const QList<std::pair<QUrl, QUrl>> &files() const { return m_files; }

private:
    const QStringList m_folderPaths;
    QList<std::pair<QUrl, QUrl>> m_files;
    QHash<QString, QUrl> m_folderURLs; // thousands of files, a few folders
};

// What the completed logs left inside the watched folders: the locations gone, and fresh records of the
// ones to read again. One batch, so a destination folder is judged once for all the files that landed in it.
MonitoredFileRead reread(const FileScanner &scanner, const QList<OperationLog> &logs, const QStringList &folderPaths)
{
    QStringList prefixes;
    for (const QString &path : folderPaths)
        prefixes.append(standardizedPath(path));
    MonitoredFileRead read;
    WatchedFiles watched(folderPaths);
    for (const OperationLog &log : logs) {
        const ActionFootprint footprint = footprintOf(log.actionKind);
        if (footprint.rereadsSource) watched.add(log.sourceURL);
        if (footprint.rereadsDestination && !log.destinationURL.isEmpty()) watched.add(log.destinationURL);
        if (footprint.removesSource && liesInside(standardizedPath(log.sourceURL), prefixes))
            read.removed.append(log.sourceURL);
    }
    read.records = readRecords(scanner, watched.files());
    return read;
}

} // namespace

// Files as they are now: each one read again, or gone from the list when nothing readable is there. Read
// together (a run can change thousands while a scan is under way), so that each folder's project is
// judged once and the files are read on all cores, not one after another on the GUI thread.
void ZavikStore::applyMonitoredFilesAsTheyAre(const QList<QUrl> &urls)
{
    WatchedFiles watched(enabledMonitoredFolderPaths());
    QList<QUrl> gone;
    for (const QUrl &url : urls)
        if (!watched.add(url)) gone.append(url);
    const QList<FileRecord> present = readRecords(*m_scanner, watched.files());
    QSet<QString> presentPaths;
    presentPaths.reserve(present.size());
    for (const FileRecord &record : present)
        presentPaths.insert(urlPath(record.url));
    for (const auto &[fileURL, folderURL] : watched.files())
        if (!presentPaths.contains(urlPath(fileURL))) gone.append(fileURL);
    applyIncrementalMonitoredFileChanges(present, gone, {});
}

// One request, in the order asked for.
struct ZavikStore::MonitoredFileReread {
    quint64 fileListGeneration = 0; // the scan list it was asked against
    std::optional<MonitoredFileRead> read;
    qsizetype applied = 0; // records handed on so far
};

// Executed plans change the file list without a rescan: what their completed logs say vanished leaves
// the list, and what they created or changed is read again. The work (thousands of files after a large
// run) happens off the GUI thread; the results land in the order of the requests, a piece per turn of
// the event loop. A scan's list that replaced the file list meanwhile wins: it either read the disk
// later or would have replaced these results anyway.
void ZavikStore::reconcileMonitoredFilesAfterOperationLogs(const QList<OperationLog> &logs)
{
    verifyStoreThread("reconcileMonitoredFilesAfterOperationLogs");
    if (logs.isEmpty()) return;
    const QStringList folderPaths = enabledMonitoredFolderPaths();
    if (folderPaths.isEmpty()) return;
    auto request = std::make_shared<MonitoredFileReread>();
    request->fileListGeneration = m_fileListGeneration;
    m_monitoredFileRereads.append(request);
    continueIn(this,
               promisedResult<MonitoredFileRead>(
                   [this](std::function<void()> job) { runInBackground(std::move(job)); },
                   [scanner = m_scanner.get(), logs, folderPaths] { return reread(*scanner, logs, folderPaths); }),
               [this, request](MonitoredFileRead read) {
                   request->read = std::move(read);
                   applyMonitoredFileRereads();
               });
}

// One piece of the oldest request, when it has been read; the next turn of the event loop goes on.
void ZavikStore::applyMonitoredFileRereads()
{
    verifyStoreThread("applyMonitoredFileRereads");
    while (!m_monitoredFileRereads.isEmpty()) {
        MonitoredFileReread &oldest = *m_monitoredFileRereads.first();
        if (!oldest.read) return; // a newer one waits for it
        if (oldest.fileListGeneration != m_fileListGeneration) {
            m_monitoredFileRereads.removeFirst();
            continue;
        }
        const QList<FileRecord> &records = oldest.read->records;
        const QList<FileRecord> piece = records.mid(oldest.applied, monitoredFileRereadPiece);
        const QList<QUrl> removed = oldest.applied == 0 ? oldest.read->removed : QList<QUrl>();
        oldest.applied += piece.size();
        if (oldest.applied >= records.size()) m_monitoredFileRereads.removeFirst();
        applyIncrementalMonitoredFileChanges(piece, removed, {});
        break;
    }
    if (m_monitoredFileRereads.isEmpty() || !m_monitoredFileRereads.first()->read) return;
    if (std::exchange(m_isMonitoredFileRereadTurnQueued, true)) return;
    yieldThen([this] {
        m_isMonitoredFileRereadTurnQueued = false;
        applyMonitoredFileRereads();
    });
}
