/*
 * Moves items into a Trash folder and finds out later where they came from. An item on the home
 * Trash's device goes there; any other goes to a Trash at the top of its own volume. Each trashed
 * item is a pair, the item under "files" and a text record under "info", tied together by name.
 * The record is written before the item is moved and taken back if the move fails. Going back, a
 * path under "files" leads to its record, which is parsed for the original path and deletion date.
 */
#include "platform/freedesktop_trash.h"

#include "model/path_components.h"
#include "model/standardized_path.h"
#include "platform/data_file.h"
#include "platform/exact_path_bytes.h"
#include "platform/file_metadata.h"
#include "platform/file_name.h"
#include "platform/file_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zavik {

namespace {

// Counted in encoded bytes, not characters, as Linux limits directory entries.
constexpr int maximumNameBytes = 255;
constexpr qsizetype trashInfoReadLimit = 64 * 1024;
const QByteArray infoSuffix = QByteArrayLiteral(".trashinfo");

// The folder a relative "Path=" counts from: the one the Trash lies in, or $topdir for $topdir/.Trash/$uid.
QString trashBase(const QString &trash)
{
    const QString parent = parentPath(trash);
    // For /mnt/.Trash/1000 the parent is /mnt/.Trash, so the base is /mnt; for /mnt/.Trash-1000
    // the parent /mnt is the base already.
    return lastPathComponent(parent) == u".Trash" ? parentPath(parent) : parent;
}

// The .trashinfo file at `infoPath` in the Trash folder `trash`; nothing is known unless it is a regular file.
TrashInfo trashInfoAt(const QString &infoPath, const QString &trash)
{
    const std::optional<QByteArray> contents = readRegularFileAsData(infoPath, trashInfoReadLimit);
    return contents ? FreedesktopTrash::parseTrashInfo(*contents, trash) : TrashInfo();
}

// A folder of the Trash: created private when missing, refused when it is anything but a real
// folder (a link planted there could send trashed files elsewhere).
int ensurePrivateFolder(const QByteArray &path)
{
    // Creating first and looking only on EEXIST leaves no gap between a check and the creation. As
    // lstat does not follow links, a link to a folder ends in ENOTDIR.
    if (mkdir(path.constData(), 0700) == 0) return 0;
    if (errno != EEXIST) return errno;
    struct stat info {};
    if (lstat(path.constData(), &info) != 0) return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

int ensureTrashLayout(const QByteArray &trash)
{
    // The Trash itself comes first, as the other two are made inside it.
    if (const int error = ensurePrivateFolder(trash)) return error;
    if (const int error = ensurePrivateFolder(trash + "/files")) return error;
    return ensurePrivateFolder(trash + "/info");
}

bool isOwnRealFolder(const struct stat &info, uint uid)
{
    // The caller must fill `info` with lstat, or a link would be judged by its target.
    return S_ISDIR(info.st_mode) && info.st_uid == uid;
}

// The name for the n-th attempt, shortened so that "<name>.trashinfo" still fits a directory entry.
QString candidateName(const QString &name, int attempt)
{
    QString candidate = attempt == 0 ? name : numberedFileName(name, attempt);
    while (QFile::encodeName(candidate).size() + infoSuffix.size() > maximumNameBytes) {
        FileNameParts parts = splitFileName(name);
        if (parts.base.size() <= 1) break;
        // A 255-byte ASCII name with a base of 251 and extension "txt" is 255 + 10 - 255 = 10 too
        // long at attempt 0; the base drops to 241, and 245 + 10 fits exactly. The number added by
        // later attempts counts in the excess too.
        const qsizetype excess = QFile::encodeName(candidate).size() + infoSuffix.size() - maximumNameBytes;
        // The excess is in bytes but chop counts UTF-16 units; in UTF-8 a unit takes at least one
        // byte, so cutting that many is enough. One unit of the base is kept.
        parts.base.chop(qMax<qsizetype>(1, qMin(excess, parts.base.size() - 1)));
        const QString shortened = parts.extension.isEmpty() ? parts.base : parts.base + u'.' + parts.extension;
        candidate = attempt == 0 ? shortened : numberedFileName(shortened, attempt);
        if (parts.base.size() <= 1) break;
    }
    return candidate;
}

} // namespace

// The path is cleaned here because infoFileFor compares it as a string with another cleaned path.
FreedesktopTrash::FreedesktopTrash(QString homeTrash, std::function<QDateTime()> now)
    : m_homeTrash(QDir::cleanPath(homeTrash)), m_now(std::move(now))
{
}

QString FreedesktopTrash::defaultHomeTrash()
{
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + QStringLiteral("/Trash"));
}

QByteArray FreedesktopTrash::encodedInfoPath(const QByteArray &path)
{
    // Slashes stay readable while a line break becomes %0A, so no file name can add a line to the
    // record. "/a b" becomes "/a%20b".
    return path.toPercentEncoding("/");
}

std::expected<QString, PlatformError> FreedesktopTrash::volumeTrash(const QString &topDirectory, uint uid)
{
    const QByteArray top = QFile::encodeName(QDir::cleanPath(topDirectory));
    const QByteArray uidText = QByteArray::number(uid);
    const QString subject = QFileInfo(topDirectory).fileName();
    const auto fail = [&](int code) {
        return std::unexpected(PlatformError::fromErrno(code, PlatformOperation::useTrash, subject));
    };

    const QByteArray shared = top + "/.Trash";
    struct stat info {};
    // The sticky bit is required because without it other users who can write to the shared folder
    // could rename or remove this user's folder in it.
    if (lstat(shared.constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & S_ISVTX)) {
        const QByteArray own = shared + '/' + uidText;
        struct stat ownInfo {};
        const bool exists = lstat(own.constData(), &ownInfo) == 0;
        if ((exists && isOwnRealFolder(ownInfo, uid)) || (!exists && mkdir(own.constData(), 0700) == 0)) {
            // Once the user's folder here is accepted, a failure inside it is reported and the
            // per-user folder is not tried.
            if (const int error = ensureTrashLayout(own)) return fail(error);
            return QFile::decodeName(own);
        }
        // An unusable shared Trash is passed over for the per-user one.
    }

    const QByteArray own = top + "/.Trash-" + uidText;
    struct stat ownInfo {};
    if (lstat(own.constData(), &ownInfo) == 0) {
        // There is no further place to fall back to, so a link, a plain file or another user's
        // folder ends the attempt.
        if (!isOwnRealFolder(ownInfo, uid)) return fail(EPERM);
    } else if (mkdir(own.constData(), 0700) != 0) {
        return fail(errno);
    }
    if (const int error = ensureTrashLayout(own)) return fail(error);
    return QFile::decodeName(own);
}

std::expected<QString, PlatformError> FreedesktopTrash::trashItem(const QString &path) const
{
    const QString absolute =
        QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    const QString name = QFileInfo(absolute).fileName();
    const auto fail = [&](int code) {
        return std::unexpected(PlatformError::fromErrno(code, PlatformOperation::moveToTrash, name));
    };
    const std::optional<QByteArray> exact = exactPathBytes(absolute);
    if (!exact) return fail(EINVAL);
    const QByteArray &source = *exact;

    struct stat info {};
    // A link is trashed itself, so the device that counts is the link's and not its target's.
    if (lstat(source.constData(), &info) != 0) return fail(errno);

    QByteArray trash;
    QByteArray originalPath = source;
    const std::optional<quint64> homeDevice = volumeIdentity(m_homeTrash);
    // A rename cannot cross file systems, so the home Trash serves only items on its own device.
    if (homeDevice && *homeDevice == quint64(info.st_dev)) {
        trash = QFile::encodeName(m_homeTrash);
        if (const int error = filetree::createDirectories(parentPath(trash))) return fail(error);
        if (const int error = ensureTrashLayout(trash)) return fail(error);
    } else {
        const std::optional<QString> top = mountPoint(absolute);
        if (!top) return fail(ENOENT);
        auto volume = volumeTrash(*top, getuid());
        if (!volume) return std::unexpected(volume.error());
        trash = QFile::encodeName(*volume);
        // Relative to the top folder, so the entry stays right wherever the volume is mounted next.
        const QByteArray topBytes = QFile::encodeName(*top);
        // With top /media/usb (10 bytes), /media/usb/docs/a.txt is cut after 11 bytes to
        // docs/a.txt; for top "/" only the leading slash goes.
        originalPath = source.mid(topBytes == "/" ? 1 : topBytes.size() + 1);
    }

    // Built once, since the record holds the original path and not the name taken in the Trash,
    // which may change with each attempt.
    const QByteArray info_ = "[Trash Info]\nPath=" + encodedInfoPath(originalPath) +
                             "\nDeletionDate=" + m_now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
                             "\n";
    // Only a taken name, in "info" or in "files", leads to another round; success and every other
    // error return.
    for (int attempt = 0;; ++attempt) {
        const QByteArray entry = QFile::encodeName(candidateName(name, attempt));
        const QByteArray infoPath = trash + "/info/" + entry + infoSuffix;
        // The info file is claimed first and exclusively: it is what reserves the name.
        const int fd = open(infoPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return fail(errno);
        }
        const bool written = write(fd, info_.constData(), info_.size()) == info_.size();
        // Saved before close, which may set errno itself.
        const int writeError = errno;
        if (close(fd) != 0 || !written) {
            // Removing the record gives the claimed name back and leaves no entry without an item.
            unlink(infoPath.constData());
            return fail(written ? EIO : writeError);
        }
        const QByteArray target = trash + "/files/" + entry;
        const int error = filetree::renameWithoutReplacing(source, target);
        if (error == 0) return QFile::decodeName(target);
        // The claim is dropped before the next attempt too, as that one makes a record under
        // another name.
        unlink(infoPath.constData());
        if (error != EEXIST) // a leftover item without an info file: take the next name
            return fail(error);
    }
}

bool FreedesktopTrash::liesInFilesFolder(const QString &path)
{
    // Judges the spelling only and touches no disk; infoFileFor goes on to check that the folder
    // above is one of the user's Trash folders.
    return lastPathComponent(parentPath(QDir::cleanPath(path))) == u"files";
}

TrashInfo FreedesktopTrash::readTrashInfo(const QString &trash, const QString &name)
{
    return trashInfoAt(trash + QStringLiteral("/info/") + name + QString::fromLatin1(infoSuffix), trash);
}

TrashInfo FreedesktopTrash::parseTrashInfo(const QByteArray &contents, const QString &trash)
{
    TrashInfo info;
    bool inGroup = true; // the keys of a file without a group header are taken as they stand
    for (const QByteArray &rawLine : contents.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        // Each header switches reading on or off, so a "Path=" under another group is passed over.
        if (line.startsWith('[')) inGroup = line == "[Trash Info]";
        if (!inGroup) continue;
        // The first usable value wins: an empty path, like an invalid date below, leaves its field
        // unset for a later line to fill.
        if (line.startsWith("Path=") && !info.originalPath) {
            const QString path = QFile::decodeName(QByteArray::fromPercentEncoding(line.sliced(5)));
            if (!path.isEmpty())
                info.originalPath = standardizedPath(path.startsWith(u'/') ? path : trashBase(trash) + u'/' + path);
        } else if (line.startsWith("DeletionDate=") && !info.deletionDate) {
            const QDateTime date = QDateTime::fromString(QString::fromLatin1(line.sliced(13)), Qt::ISODate);
            if (date.isValid()) info.deletionDate = date;
        }
    }
    return info;
}

std::optional<QString> FreedesktopTrash::originalPathOf(const QString &trashedPath) const
{
    const std::optional<QString> info = infoFileFor(trashedPath);
    // The record lies at <trash>/info/<name>.trashinfo, so two steps up give the Trash that a
    // relative path is resolved against.
    return info ? trashInfoAt(*info, parentPath(parentPath(*info))).originalPath : std::nullopt;
}

std::optional<QString> FreedesktopTrash::infoFileFor(const QString &trashedPath) const
{
    if (!liesInFilesFolder(trashedPath)) return std::nullopt;
    const QFileInfo item(QDir::cleanPath(trashedPath));
    const QDir files = item.dir();
    // For /mnt/.Trash-1000/files/a this is /mnt/.Trash-1000.
    const QString trash = QFileInfo(files.absolutePath()).absolutePath();
    const QString trashName = QFileInfo(trash).fileName();
    const QString uid = QString::number(getuid());
    // Accepts the home Trash and the two volume forms made by volumeTrash, with this user's number
    // only, so another folder that happens to be called "files" gives nothing.
    const bool isTrash = trash == m_homeTrash || trashName == QStringLiteral(".Trash-") + uid ||
                         (trashName == uid && QFileInfo(trash).dir().dirName() == QStringLiteral(".Trash"));
    if (!isTrash) return std::nullopt;
    const QString info = trash + QStringLiteral("/info/") + item.fileName() + QStringLiteral(".trashinfo");
    if (!QFileInfo(info).isFile()) return std::nullopt;
    return info;
}

} // namespace zavik
