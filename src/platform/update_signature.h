#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Ed25519 signatures over whole files, prehashed (Ed25519ph) so a file is read in pieces, never held in memory.
// The program only verifies; the signing half is for the release tool and the tests.
namespace zavik {

struct UpdateSigningKeys {
    QByteArray publicKey; // 32 bytes
    QByteArray secretKey; // 64 bytes
};

// False for a wrong key or signature size, an unreadable file, or a signature that does not match.
bool verifyFileSignature(const QString &path, const QByteArray &signature, const QByteArray &publicKey);

UpdateSigningKeys generateUpdateSigningKeys();
// The 64-byte signature, or nothing when the file cannot be read or the key is malformed.
std::optional<QByteArray> signFile(const QString &path, const QByteArray &secretKey);

} // namespace zavik
