/*
 * Keeps each secret in a file of its own, named after service and account. Every operation takes
 * the same mutex, so the calls on one store run one after another. add() and replace() first make
 * sure the folder exists, and differ in that add() refuses an item already there. The unnamed bool
 * parameters are ignored, as nothing here asks the user.
 */
#include "platform/file_key_store.h"

#include "platform/private_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUrl>

#include <sodium.h>
#include <unistd.h>

#include <cerrno>

namespace zavik {

FileKeyStore::FileKeyStore(QString directory) : m_directory(std::move(directory)) {}

QString FileKeyStore::defaultDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/zavik");
}

QString FileKeyStore::itemPath(const QString &service, const QString &account) const
{
    // Percent-encoding keeps a service or account name from reaching outside the folder.
    const auto part = [](const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    return m_directory + QLatin1Char('/') + part(service) + QLatin1Char('@') + part(account) + QStringLiteral(".key");
}

std::expected<std::optional<SecretBytes>, qint32> FileKeyStore::read(const QString &service, const QString &account,
                                                                     bool)
{
    std::lock_guard lock(m_mutex);
    QFile file(itemPath(service, account));
    // A missing item is a successful read without a value, distinct from a failure.
    if (!file.exists()) return std::optional<SecretBytes>();
    if (!file.open(QIODevice::ReadOnly)) return std::unexpected(KeyStoreStatus::internalFailure);
    QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    SecretBytes secret = SecretBytes::fromByteArray(bytes);
    // The plain buffer is wiped before the read error is looked at, so a partly read secret is
    // cleared too.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    if (failed) return std::unexpected(KeyStoreStatus::internalFailure);
    return std::optional<SecretBytes>(std::move(secret));
}

qint32 FileKeyStore::add(const QString &service, const QString &account, const SecretBytes &secret, bool)
{
    std::lock_guard lock(m_mutex);
    if (!PrivateFiles::ensureDirectory(m_directory)) return KeyStoreStatus::internalFailure;
    const QString path = itemPath(service, account);
    if (QFileInfo::exists(path)) return KeyStoreStatus::duplicateItem;

    // Written completely under a temporary name, then linked into place: link() refuses an existing
    // name, so an item is never replaced, not even by another process.
    QTemporaryFile temporary(m_directory + QStringLiteral("/.key-XXXXXX"));
    if (!temporary.open()) return KeyStoreStatus::internalFailure;
    temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // Everything must have reached the disk before the link below makes the item visible under its
    // real name.
    if (temporary.write(reinterpret_cast<const char *>(secret.data()), qint64(secret.size())) !=
            qint64(secret.size()) ||
        !temporary.flush() || ::fsync(temporary.handle()) != 0)
        return KeyStoreStatus::internalFailure;
    // The temporary name goes away with the QTemporaryFile object; the linked name keeps the
    // contents.
    if (::link(QFile::encodeName(temporary.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return errno == EEXIST ? KeyStoreStatus::duplicateItem : KeyStoreStatus::internalFailure;
    return KeyStoreStatus::success;
}

qint32 FileKeyStore::replace(const QString &service, const QString &account, const SecretBytes &secret, bool)
{
    std::lock_guard lock(m_mutex);
    if (!PrivateFiles::ensureDirectory(m_directory)) return KeyStoreStatus::internalFailure;
    QByteArray bytes = secret.toByteArray();
    const bool written = PrivateFiles::writeAtomically(itemPath(service, account), bytes).has_value();
    // Wiped whether or not the write succeeded, hence the outcome is kept in a variable first.
    sodium_memzero(bytes.data(), size_t(bytes.size()));
    return written ? KeyStoreStatus::success : KeyStoreStatus::internalFailure;
}

} // namespace zavik
