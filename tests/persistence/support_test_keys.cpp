#include "support_test_keys.h"

#include <QCryptographicHash>

using namespace zavik;

namespace {
const QByteArray magic("box:");
PersistenceError unavailable()
{
    return PersistenceError::key(QStringLiteral("The local key is not available."));
}
} // namespace

TestKeys::Seal TestKeys::encrypt() const
{
    return [key = m_key](const QByteArray &plain) -> Persisted<QByteArray> {
        if (*key == 0) return std::unexpected(unavailable());
        return magic + QByteArray(1, *key) + plain;
    };
}

TestKeys::Seal TestKeys::decrypt() const
{
    return [key = m_key](const QByteArray &box) -> Persisted<QByteArray> {
        if (*key == 0) return std::unexpected(unavailable());
        if (!box.startsWith(magic) || box.size() <= magic.size() || box.at(magic.size()) != *key)
            return std::unexpected(PersistenceError::sealing(QStringLiteral("authentication failed")));
        return box.mid(magic.size() + 1);
    };
}

TestKeys::PathKey TestKeys::hmac() const
{
    return [key = m_key](const QString &path) -> Persisted<QByteArray> {
        if (*key == 0) return std::unexpected(unavailable());
        return pathKey(path, *key);
    };
}

QByteArray TestKeys::pathKey(const QString &path, char key)
{
    return QCryptographicHash::hash(QByteArray(1, key) + path.toUtf8(), QCryptographicHash::Sha256);
}
