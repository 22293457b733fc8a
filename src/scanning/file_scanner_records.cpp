/*
 * Builds file records for single items and supplies the project, git and category judgements that
 * the directory walk uses as well. A path is first tested for being a regular file, then its
 * directory's project context decides which skip rules apply, and only a file that passes has its
 * git status and tags read and its record made. What is learned about directories and repositories
 * collects in a `WalkMaps` passed from call to call, so files handled with the same maps share one
 * project check and one git run. The scanner itself stays unchanged throughout.
 */
#include "scanning/file_scanner.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/directory_listing.h"
#include "platform/file_tags.h"
#include "scanning/scan_skip_rules.h"

#include <QFile>
#include <QRandomGenerator>

#include <algorithm>
#include <random>
#include <vector>

using namespace zavik;

namespace {

// Record ids only need to be unique, not secret: a per-thread generator seeded from the system
// avoids a system call for every file.
QUuid freshRecordID()
{
    // One generator per thread needs no lock, and the seed is drawn once, at a thread's first
    // record.
    thread_local std::mt19937_64 generator(QRandomGenerator::system()->generate64());
    const quint64 high = generator();
    const quint64 low = generator();
    QUuid id;
    id.data1 = uint(high >> 32);
    id.data2 = ushort(high >> 16);
    id.data3 = ushort((high & 0x0fff) | 0x4000);      // version 4
    id.data4[0] = uchar(((low >> 56) & 0x3f) | 0x80); // RFC 4122 variant
    // The low six bits of `low`'s top byte went into data4[0] beside the variant bits; the other
    // seven bytes follow from high to low, i = 1 shifting by 48 and i = 7 by 0.
    for (int i = 1; i < 8; ++i)
        id.data4[i] = uchar(low >> (8 * (7 - i)));
    return id;
}

// Whole milliseconds only: 1'999'999 ns becomes 1 ms. The walk divides the same way when it dates
// directories and compares remembered files, so a change here has to be made there too.
QDateTime dateFromNanoseconds(qint64 nanoseconds)
{
    return QDateTime::fromMSecsSinceEpoch(nanoseconds / 1'000'000, Qt::UTC);
}

// QUrl::fromLocalFile at a fraction of its cost, made for every file of a walk. For an absolute path
// holding no '%' all it does is set the scheme and the path, where the path as given and the path as
// decoded text are the same; so a copy of a ready file URL given the path is the same URL.
QUrl localFileURL(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")) || path.contains(QLatin1Char('%')))
        return QUrl::fromLocalFile(path);
    // Made once and then copied; setPath detaches the copy, so the shared prototype never changes.
    static const QUrl prototype = QUrl::fromLocalFile(QStringLiteral("/"));
    QUrl url = prototype;
    url.setPath(path, QUrl::TolerantMode);
    return url;
}

// The root directory already ends in a slash: "/" and "etc" give "/etc", not "//etc".
QString childPath(const QString &directory, const QString &name)
{
    return directory.endsWith(QLatin1Char('/')) ? directory + name : directory + QLatin1Char('/') + name;
}

} // namespace

// The cache is kept as a bare pointer, so it must outlive the scanner and its copies. A null
// pointer is allowed and leaves every record without a source application.
FileScanner::FileScanner(GitRunner git, SourceApplicationCache *sourceApplications)
    : m_git(std::move(git)), m_sourceApplications(sourceApplications)
{
}

// Expects the extension in lower case and without its dot, as both callers' records hold it: "PDF"
// or ".pdf" would come out as `other`, as does an empty extension.
FileCategory FileScanner::category(QStringView extension)
{
    // Asked for every file of a walk: a sorted table searched by view costs no allocation.
    using Known = std::pair<QLatin1StringView, FileCategory>;
    const auto before = [](const Known &known, QStringView wanted) {
        return QtPrivate::compareStrings(known.first, wanted) < 0;
    };
    static const std::vector<Known> table = [] {
        std::vector<Known> known;
        const auto add = [&](FileCategory category, std::initializer_list<const char *> extensions) {
            for (const char *extension : extensions)
                known.emplace_back(QLatin1StringView(extension), category);
        };
        add(FileCategory::documents, {"pdf", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt", "md", "rtf", "pages",
                                      "numbers", "key", "keynote"});
        add(FileCategory::images, {"png", "jpg", "jpeg", "gif", "webp", "heic", "tiff", "svg"});
        add(FileCategory::videos, {"mov", "mp4", "m4v", "avi", "mkv"});
        add(FileCategory::audio, {"mp3", "wav", "aac", "m4a", "flac"});
        add(FileCategory::archives, {"zip", "rar", "7z", "tar", "gz", "dmg", "pkg"});
        add(FileCategory::code,
            {"swift", "js", "ts", "tsx", "jsx", "py", "rb", "go", "rs", "java", "json", "yaml", "yml"});
        // The search below relies on this order, so both must compare in the same way; the lists
        // above may then be extended in any order.
        std::sort(known.begin(), known.end(),
                  [](const Known &a, const Known &b) { return QtPrivate::compareStrings(a.first, b.first) < 0; });
        return known;
    }();
    // lower_bound gives the first entry not less than the wanted text, which need not be equal:
    // "jpe" lands on "jpeg". Hence the second comparison.
    const auto it = std::lower_bound(table.cbegin(), table.cend(), extension, before);
    return it != table.cend() && it->first == extension ? it->second : FileCategory::other;
}

// Climbs from `from` up to `through` and then reverses, so the outermost directory comes first:
// "/a/b/c" through "/a" gives "/a", "/a/b", "/a/b/c". A `from` outside `through` gives an empty
// list.
QStringList FileScanner::ancestorDirectoryPaths(const QString &from, const QString &through)
{
    QStringList collected;
    QString current = from;
    while (true) {
        if (!isPathUnder(current, through)) break;
        collected.append(current);
        if (current == through) break;
        const QString up = zavik::parentPath(current);
        // The top of the file system is its own parent; without this check the climb would not end
        // there.
        if (up == current) break;
        current = up;
    }
    std::reverse(collected.begin(), collected.end());
    return collected;
}

// Tries the fixed marker names first, one status call each, and lists the directory only when none
// exists, because suffix markers can't be asked for by name. A directory that can't be listed
// counts as no root.
bool FileScanner::isProjectRoot(const QString &directoryPath)
{
    static const QStringList markers = {QStringLiteral(".git"),          QStringLiteral("package.json"),
                                        QStringLiteral("Cargo.toml"),    QStringLiteral("Podfile"),
                                        QStringLiteral("Package.swift"), QStringLiteral("go.mod"),
                                        QStringLiteral("pyproject.toml")};
    for (const QString &marker : markers)
        if (itemStatus(QFile::encodeName(childPath(directoryPath, marker)), true)) return true;
    const auto names = listDirectoryNames(QFile::encodeName(directoryPath), true);
    if (!names) return false;
    for (const QByteArray &name : *names)
        if (!name.startsWith('.') && ScanSkipRules::hasProjectMarkerSuffix(QFile::decodeName(name))) return true;
    return false;
}

// Tests each path component below the project root, lower-cased. With root "/w/app", the path
// "/w/app/Out/x" is cut to "/Out/x" and "out" and "x" are tested. The cut goes by length alone, so
// `path` must lie at or below the root. The root itself is never build output, whatever its name.
bool FileScanner::isInsideBuildArtifact(QStringView path, QStringView projectRootPath)
{
    if (path == projectRootPath) return false;
    QStringView rest = path.mid(std::min(projectRootPath.size(), path.size()));
    for (const QStringView piece : rest.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (ScanSkipRules::isProjectBuildArtifactDirectoryName(piece.toString().toLower())) return true;
    return false;
}

ProjectContext FileScanner::projectContext(const QString &directoryPath, const QString &scanRootPath,
                                           WalkMaps &maps) const
{
    // The key is the directory alone, so the scan root of the first call settles the answer for as
    // long as the maps live.
    if (const auto it = maps.contexts.constFind(directoryPath); it != maps.contexts.constEnd()) return *it;
    ProjectContext context;
    for (const QString &ancestor : ancestorDirectoryPaths(directoryPath, scanRootPath)) {
        auto flag = maps.rootFlags.constFind(ancestor);
        // The walk enters the flag from its own listing before it asks for a context, which spares
        // a second look at the disk here.
        if (flag == maps.rootFlags.constEnd()) flag = maps.rootFlags.insert(ancestor, isProjectRoot(ancestor));
        if (!*flag) continue;
        context.isInProject = true;
        context.projectRootPath = ancestor;
        context.isBuildArtifact = isInsideBuildArtifact(directoryPath, ancestor);
        // Ancestors come outermost first, so the first root found wins: with markers in both
        // "/w/app" and "/w/app/lib", a file in "/w/app/lib/src" belongs to "/w/app".
        break;
    }
    maps.contexts.insert(directoryPath, context);
    return context;
}

// None means the question has no answer: no project, no ".git" entry at its root, or a failed git
// run. False means that git answered and the file is not in its listing.
std::optional<bool> FileScanner::gitTrackedFileStatus(const QString &filePath,
                                                      const std::optional<QString> &projectRootPath, WalkMaps &maps,
                                                      const CancellationToken &cancel) const
{
    if (!projectRootPath) return std::nullopt;
    const QString &root = *projectRootPath;
    auto isRepository = maps.gitRepositoryRoots.constFind(root);
    if (isRepository == maps.gitRepositoryRoots.constEnd())
        isRepository = maps.gitRepositoryRoots.insert(
            root, itemStatus(QFile::encodeName(childPath(root, QStringLiteral(".git"))), true).has_value());
    if (!*isRepository) return std::nullopt;
    auto listing = maps.gitListings.constFind(root);
    if (listing == maps.gitListings.constEnd()) {
        auto files = m_git(root, cancel);
        // A failure caused by cancellation says nothing about the repository: leave it to be retried.
        if (!files && cancel.isCancelled()) return std::nullopt;
        listing = maps.gitListings.insert(root, std::move(files));
    }
    if (!listing->has_value()) return std::nullopt;
    // Asked for every file of a project: the path is cut after the root without building the prefix.
    const bool rootEndsInSlash = root.endsWith(QLatin1Char('/'));
    // The character after the root must be a slash, or "/w/app2/x" would pass as lying under
    // "/w/app". For "/w/app/src/a.c" the relative path is "src/a.c".
    const bool isUnderRoot = filePath.startsWith(root) &&
                             (rootEndsInSlash || (filePath.size() > root.size() && filePath.at(root.size()) == u'/'));
    const QString relative = isUnderRoot ? filePath.mid(root.size() + (rootEndsInSlash ? 0 : 1)) : filePath;
    return (*listing)->contains(relative);
}

FileRecord FileScanner::makeRecord(FoundFile file, const QUrl &folderURL, ProjectContext context,
                                   std::optional<bool> isGitTracked, bool includeSourceApplication) const
{
    const FileCategory fileCategory = category(file.extension);
    const QDateTime modifiedAt = dateFromNanoseconds(file.status.modifiedNanoseconds);
    std::optional<QString> sourceApplication;
    if (includeSourceApplication && !context.isInProject && m_sourceApplications) {
        // Only a PDF's answer comes from reading the file; for anything else the answer is the name's,
        // which costs less to compute than to look up.
        sourceApplication =
            file.extension == u"pdf"
                ? m_sourceApplications->cachedSourceApplication(file.path, modifiedAt, file.status.byteSize)
                : SourceApplication::filenameSourceHint(file.name);
    }
    // Both callers drop build output before they get here, so a finished record never carries this
    // flag.
    context.isBuildArtifact = false;
    context.isGitTracked = isGitTracked;
    const std::optional<qint64> created = file.status.createdNanoseconds;
    // Name and extension are moved out below, so whatever reads them, such as the category and the
    // source hint, has to be worked out above.
    return FileRecord{
        .id = freshRecordID(),
        .url = localFileURL(file.path),
        .name = std::move(file.name),
        .fileExtension = std::move(file.extension),
        .category = fileCategory,
        .byteSize = file.status.byteSize,
        .modifiedAt = modifiedAt,
        .createdAt = created ? std::optional(dateFromNanoseconds(*created)) : std::nullopt,
        .folderURL = folderURL,
        .sourceApplication = std::move(sourceApplication),
        .finderTags = std::move(file.tags),
        .projectContext = std::move(context),
    };
}

std::optional<FileRecord> FileScanner::record(const QUrl &url, const QUrl &folderURL, bool includeGitStatus,
                                              bool includeSourceApplication) const
{
    WalkMaps maps;
    return record(url, folderURL, includeGitStatus, includeSourceApplication, maps);
}

// The result has one slot per input pair in the same order, with none for a file left out, so
// callers can match the two by index.
QList<std::optional<FileRecord>> FileScanner::records(const QList<std::pair<QUrl, QUrl>> &urlsAndFolders,
                                                      bool includeGitStatus, bool includeSourceApplication) const
{
    WalkMaps maps;
    QList<std::optional<FileRecord>> found;
    found.reserve(urlsAndFolders.size());
    for (const auto &[url, folderURL] : urlsAndFolders)
        found.append(record(url, folderURL, includeGitStatus, includeSourceApplication, maps));
    return found;
}

std::optional<FileRecord> FileScanner::record(const QUrl &url, const QUrl &folderURL, bool includeGitStatus,
                                              bool includeSourceApplication, WalkMaps &maps) const
{
    const QString path = standardizedPath(url);
    const QByteArray bytePath = QFile::encodeName(path);
    const auto status = itemStatus(bytePath);
    // The status is read without following links, so a symbolic link to a file yields no record.
    if (!status || status->type != ItemStatus::Type::regularFile) return std::nullopt;
    const QString extension = zavik::pathExtension(path).toLower();
    const ProjectContext context = projectContext(zavik::parentPath(path), standardizedPath(folderURL), maps);
    if (context.isBuildArtifact) return std::nullopt;
    // Inside a project only the generated-file extensions are skipped; elsewhere the general list
    // applies. The walk makes the same choice, and the two must agree or a file would appear by
    // one route and not the other.
    if (context.isInProject ? ScanSkipRules::isSkippedGeneratedFileExtension(extension)
                            : ScanSkipRules::isSkippedFileExtension(extension))
        return std::nullopt;
    const std::optional<bool> isGitTracked =
        includeGitStatus ? gitTrackedFileStatus(path, context.projectRootPath, maps) : std::nullopt;
    // Tags that can't be read count as no tags; the file still gets its record.
    FoundFile file{path, zavik::lastPathComponent(path), extension, *status,
                   filetags::read(bytePath).value_or(QStringList())};
    FileRecord result = makeRecord(std::move(file), folderURL, context, isGitTracked, includeSourceApplication);
    result.url = url; // the caller's URL as given
    return result;
}

// The creation date of the directory holding the item, not of the item itself. None when that
// directory can't be read or no creation time is reported for it.
std::optional<QDateTime> FileScanner::sourceDirectoryCreatedAt(const QUrl &url)
{
    const QString directory = zavik::parentPath(standardizedPath(standardizedFileURL(url)));
    const auto status = itemStatus(QFile::encodeName(directory), true);
    if (!status || !status->createdNanoseconds) return std::nullopt;
    return dateFromNanoseconds(*status->createdNanoseconds);
}
