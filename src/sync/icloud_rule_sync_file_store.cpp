/*
 * Keeps one document in a fixed folder under the sync folder, read and replaced as a whole.
 * Reading and writing both start by refusing a linked folder, and failures come back as values
 * holding the name, the operation and the system's error text. Neither checks the mount, so a
 * caller has to ask isAvailable() first.
 */
#include "sync/icloud_rule_sync_file_store.h"

#include "model/standardized_path.h"
#include "platform/owned_descriptor.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using zavik::FileError;

namespace {

FileError errorFor(const QString &name, const QString &operation, int error)
{
    return {name, operation, QString::fromLocal8Bit(strerror(error))};
}

} // namespace

ICloudRuleSyncFileStore::ICloudRuleSyncFileStore(QString syncFolder, QByteArray mountPoint,
                                                 MountTableReader readMountTable)
    : m_syncFolder(std::move(syncFolder)), m_mountPoint(std::move(mountPoint)),
      m_readMountTable(std::move(readMountTable))
{
}

bool ICloudRuleSyncFileStore::isAvailable() const
{
    if (m_syncFolder.isEmpty() || !QFileInfo(m_syncFolder).isDir()) return false;
    // Resolved first, so that links in the path lead to the file system really holding the folder.
    // If the folder was chosen on a drive mounted at /media/usb and is now found on /, the mount
    // points differ and the answer is false.
    const auto mount = zavik::mountHolding(m_readMountTable(), QFile::encodeName(zavik::resolvedPath(m_syncFolder)));
    return mount ? mount->mountPoint == m_mountPoint : m_mountPoint.isEmpty();
}

QString ICloudRuleSyncFileStore::directoryPath() const
{
    return m_syncFolder + QLatin1Char('/') + folderName;
}

QString ICloudRuleSyncFileStore::documentPath() const
{
    return directoryPath() + QLatin1Char('/') + documentName;
}

std::expected<void, FileError> ICloudRuleSyncFileStore::refuseLinkedFolder(const QString &operation) const
{
    struct stat status {};
    // lstat looks at the link itself, where stat would follow it. A folder that does not exist yet
    // passes, so the first write can create it.
    if (::lstat(QFile::encodeName(directoryPath()).constData(), &status) == 0 && S_ISLNK(status.st_mode))
        return std::unexpected(errorFor(folderName, operation, ELOOP));
    return {};
}

std::expected<std::optional<QByteArray>, FileError> ICloudRuleSyncFileStore::read() const
{
    static const QString operation = QStringLiteral("read");
    if (auto refused = refuseLinkedFolder(operation); !refused) return std::unexpected(refused.error());
    // O_NOFOLLOW makes a linked document fail with ELOOP. O_NONBLOCK keeps the open from waiting
    // on a FIFO without a writer, which the type check below then refuses.
    zavik::OwnedDescriptor file(
        ::open(QFile::encodeName(documentPath()).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (file.fd < 0) {
        // A missing folder gives ENOENT too and also reads as no document.
        if (errno == ENOENT) return std::optional<QByteArray>();
        return std::unexpected(errorFor(documentName, operation, errno));
    }
    struct stat status {};
    if (::fstat(file.fd, &status) != 0) return std::unexpected(errorFor(documentName, operation, errno));
    if (!S_ISREG(status.st_mode)) return std::unexpected(errorFor(documentName, operation, EISDIR));
    if (status.st_size > maximumDocumentSize) return std::unexpected(errorFor(documentName, operation, EFBIG));

    // Read to the end with one byte of room past the limit, in case the file grew since fstat.
    QByteArray bytes;
    // An unchanged 100-byte file fills 100 of 101 bytes, and the next read returns 0 without the
    // buffer growing.
    bytes.resize(qsizetype(status.st_size) + 1);
    qsizetype filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (bytes.size() > maximumDocumentSize) return std::unexpected(errorFor(documentName, operation, EFBIG));
            bytes.resize(std::min<qsizetype>(bytes.size() * 2, maximumDocumentSize + 1));
        }
        const ssize_t step = ::read(file.fd, bytes.data() + filled, size_t(bytes.size() - filled));
        if (step < 0 && errno == EINTR) continue;
        if (step < 0) return std::unexpected(errorFor(documentName, operation, errno));
        if (step == 0) break;
        filled += step;
    }
    if (filled > maximumDocumentSize) return std::unexpected(errorFor(documentName, operation, EFBIG));
    bytes.truncate(filled);
    return std::optional<QByteArray>(std::move(bytes));
}

std::expected<void, FileError> ICloudRuleSyncFileStore::write(const QByteArray &bytes) const
{
    if (auto refused = refuseLinkedFolder(QStringLiteral("write")); !refused) return refused;
    if (auto created = zavik::PrivateFiles::ensureDirectory(directoryPath()); !created) return created;
    return zavik::PrivateFiles::writeAtomically(documentPath(), bytes);
}
