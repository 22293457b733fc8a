#pragma once

#include "model/record_coding.h"
#include "persistence/symmetric_key.h"
#include "sync/rule_sync_key.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <expected>
#include <functional>
#include <variant>

// The shared file's outer form: the encoded document signed with HMAC-SHA256 under the key of the
// computers that share the folder. Only a signed envelope of the current version is ever opened; anyone
// who can write to the folder could otherwise hand this computer rules that run scripts unattended.
namespace RuleSyncDocumentEnvelope {

inline constexpr qint64 currentSchemaVersion = 2;

struct SealedDocument {
    qint64 schemaVersion = currentSchemaVersion;
    QByteArray payload; // the encoded document, Base64 in the file
    QString hmac;       // 64 hexadecimal digits, written in lower case, read in either

    bool operator==(const SealedDocument &) const = default;
    QJsonObject toJson() const;
    static zavik::Decoded<SealedDocument> fromJson(const QJsonObject &object);
};

// authenticationFailed: not a readable envelope of the current version. signedWithAnotherKey: a sound
// envelope whose code does not verify under this computer's key, as another computer's (or a tampered
// one's) does.
enum class EnvelopeError { authenticationFailed, signedWithAnotherKey };

// What a document that is no signed envelope is told as.
inline constexpr char16_t damagedPhrase[] = u"iCloud 规则同步文档校验失败，已忽略本次同步。";

// In the system language: "iCloud 规则同步文档校验失败，已忽略本次同步。", or for another key the request
// to enter that computer's sync code.
QString description(EnvelopeError error);

using OpenError = std::variant<EnvelopeError, RuleSyncKeyError>;
using KeyProvider = std::function<std::expected<zavik::SymmetricKey, RuleSyncKeyError>()>;

std::expected<QByteArray, RuleSyncKeyError> seal(const QByteArray &payload, const KeyProvider &hmacProvider);
// The verified payload. Anything but a version-2 envelope fails with authenticationFailed, one whose code
// does not verify with signedWithAnotherKey; the key is asked for only once the envelope reads.
std::expected<QByteArray, OpenError> open(const QByteArray &bytes, const KeyProvider &hmacProvider);

} // namespace RuleSyncDocumentEnvelope
