#pragma once

#include "model/cancellation_token.h"
#include "model/file_record.h"
#include "model/monitored_folder.h"
#include "platform/directory_listing.h"
#include "scanning/directory_snapshot_cache.h"
#include "scanning/git_tracked_files.h"
#include "scanning/source_application.h"

#include <QHash>
#include <QSet>

#include <functional>
#include <limits>
#include <optional>

// Entries of one directory that a walk left out because their names are not valid in the file-name
// encoding: a path made from the decoded text would name another file, or none.
struct UndecodableNames {
    QString folderPath;
    qint64 count = 0;

    auto fields() const { return std::tie(folderPath, count); }
};

// Turns watched folders, or single items, into file records: walks directories (replaying unchanged
// ones from the snapshot cache), applies the skip rules, and fills each record's category, project
// context, git status, tags and source application. Keeps nothing between calls; copies are
// interchangeable. Nothing here throws or reports an error: what cannot be read shrinks the result.
class FileScanner {
public:
    using GitRunner =
        std::function<std::optional<QSet<QString>>(const QString &rootPath, const zavik::CancellationToken &cancel)>;

    // The facts gathered during one walk (or one `record` call): each is computed at most once.
    struct WalkMaps {
        QHash<QString, ProjectContext> contexts; // by directory path
        QHash<QString, bool> rootFlags;          // by directory path
        QHash<QString, bool> gitRepositoryRoots; // project root → holds a ".git" entry
        // By project root; none records a failed git run, which is not retried during the same walk.
        QHash<QString, std::optional<QSet<QString>>> gitListings;
    };

    static constexpr qint64 unlimited = std::numeric_limits<qint64>::max();

    explicit FileScanner(GitRunner git = GitTrackedFiles{},
                         SourceApplicationCache *sourceApplications = &SourceApplicationCache::shared());

    // The records of one watched folder in walk order (depth first, listing order). Entries left out
    // for their names are added to `undecodable` when one is given; the records' sizes summed into
    // `totalBytes`, as the walk has each record at hand.
    QList<FileRecord> scan(const MonitoredFolder &folder, qint64 limit, DirectorySnapshotCache *cache, bool prune,
                           const zavik::CancellationToken &cancel = {}, QList<UndecodableNames> *undecodable = nullptr,
                           qint64 *totalBytes = nullptr) const;
    // Records for chosen items in the given order: directories walked without the cache, files judged
    // with their parent directory as the scan root.
    QList<FileRecord> records(const QList<QUrl> &urls, qint64 limit, const zavik::CancellationToken &cancel = {}) const;
    // One regular file's record, or none when it is no regular file or the file tests leave it out.
    std::optional<FileRecord> record(const QUrl &url, const QUrl &folderURL, bool includeGitStatus,
                                     bool includeSourceApplication) const;
    // The same for many files (each with its watched folder), judging each directory's project context
    // once: a folder holding thousands of them is listed once, not once per file.
    QList<std::optional<FileRecord>> records(const QList<std::pair<QUrl, QUrl>> &urlsAndFolders,
                                             bool includeGitStatus, bool includeSourceApplication) const;

    static std::optional<QDateTime> sourceDirectoryCreatedAt(const QUrl &url);
    static FileCategory category(QStringView extension);

    // Project facts of a directory seen from a scan root; the outermost project root at or below the
    // scan root wins.
    ProjectContext projectContext(const QString &directoryPath, const QString &scanRootPath, WalkMaps &maps) const;
    std::optional<bool> gitTrackedFileStatus(const QString &filePath, const std::optional<QString> &projectRootPath,
                                             WalkMaps &maps, const zavik::CancellationToken &cancel = {}) const;
    static QStringList ancestorDirectoryPaths(const QString &from, const QString &through);
    static bool isProjectRoot(const QString &directoryPath);
    static bool isInsideBuildArtifact(QStringView path, QStringView projectRootPath);

private:
    class Walk;
    friend class Walk;
    std::optional<FileRecord> record(const QUrl &url, const QUrl &folderURL, bool includeGitStatus,
                                     bool includeSourceApplication, WalkMaps &maps) const;

    // What the walk or `record` read about one regular file.
    struct FoundFile {
        QString path;
        QString name;
        QString extension; // lower-case, without the dot
        zavik::ItemStatus status;
        QStringList tags;
    };
    FileRecord makeRecord(FoundFile file, const QUrl &folderURL, ProjectContext context,
                          std::optional<bool> isGitTracked, bool includeSourceApplication) const;

    GitRunner m_git;
    SourceApplicationCache *m_sourceApplications;
};
