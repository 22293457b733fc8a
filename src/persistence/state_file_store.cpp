#include "persistence/state_file_store.h"

#include <QFile>
#include <QFileInfo>

namespace zavik {

QString StateNotLoadedError::description() const
{
    return QStringLiteral("The saved state has not been read, so it is not replaced.");
}

QString AppStateStoreError::description() const
{
    return std::visit(
        [](const auto &error) {
            if constexpr (std::is_same_v<std::decay_t<decltype(error)>, ZavikSecureStorageError>)
                return error.errorDescription();
            else
                return error.description();
        },
        reason);
}

bool AppStateStoreError::isKeychainRefusal() const
{
    const auto *keyError = as<ZavikSecureStorageError>();
    return keyError && keyError->isRefusal();
}

SealedStateFile::SealedStateFile(const QString &directory, ZavikSecureStorage secureStorage,
                                 std::function<QDateTime()> now)
    : m_directory(directory), m_encryptedStatePath(directory + QStringLiteral("/state.zavik")),
      m_legacyStatePath(directory + QStringLiteral("/state.json")), m_secureStorage(std::move(secureStorage)),
      m_now(std::move(now))
{
}

StateResult<SealedStateFile::Contents> SealedStateFile::read(bool allowKeychainInteraction) const
{
    if (QFileInfo::exists(m_encryptedStatePath)) {
        const auto sealed = PrivateFiles::readAll(m_encryptedStatePath);
        if (!sealed) return std::unexpected(AppStateStoreError{sealed.error()});
        const auto key = m_secureStorage.encryptionKey(allowKeychainInteraction);
        if (!key) return std::unexpected(AppStateStoreError{key.error()});
        auto json = SealedBox::open(*sealed, *key);
        if (!json) return std::unexpected(AppStateStoreError{json.error()});
        return Contents{Source::sealed, std::move(*json)};
    }
    if (QFileInfo::exists(m_legacyStatePath)) {
        auto json = PrivateFiles::readAll(m_legacyStatePath);
        if (!json) return std::unexpected(AppStateStoreError{json.error()});
        return Contents{Source::legacy, std::move(*json)};
    }
    return Contents{};
}

StateResult<void> SealedStateFile::write(const QByteArray &json) const
{
    if (auto created = PrivateFiles::ensureDirectory(m_directory); !created)
        return std::unexpected(AppStateStoreError{created.error()});
    const auto key = m_secureStorage.encryptionKey(true);
    if (!key) return std::unexpected(AppStateStoreError{key.error()});
    if (auto written = PrivateFiles::writeAtomically(m_encryptedStatePath, SealedBox::seal(json, *key)); !written)
        return std::unexpected(AppStateStoreError{written.error()});
    return {};
}

bool SealedStateFile::exists() const
{
    return QFileInfo::exists(m_encryptedStatePath) || QFileInfo::exists(m_legacyStatePath);
}

StateResult<void> SealedStateFile::removeLegacy() const
{
    QFile legacy(m_legacyStatePath);
    if (!legacy.remove())
        return std::unexpected(AppStateStoreError{
            FileError{QStringLiteral("state.json"), QStringLiteral("remove"), legacy.errorString()}});
    return {};
}

StateResult<void> SealedStateFile::moveSealedFileAside() const
{
    QFile sealed(m_encryptedStatePath);
    if (!sealed.exists()) return {};
    const QString stamp = m_now().toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const QString aside = m_encryptedStatePath + QStringLiteral(".unreadable-") + stamp;
    if (!sealed.rename(aside))
        return std::unexpected(
            AppStateStoreError{FileError{QStringLiteral("state.zavik"), QStringLiteral("move"), sealed.errorString()}});
    return {};
}

} // namespace zavik
