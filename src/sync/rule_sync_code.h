#pragma once

#include "persistence/symmetric_key.h"

#include <QString>

#include <optional>

// The sync key as the user carries it between computers: Base32 of the key and the first three bytes of
// its SHA-256, 56 letters and digits in 14 groups of four joined by "-". The checksum catches a mistyped
// code before any document is tried with it.
namespace RuleSyncCode {

QString text(const zavik::SymmetricKey &syncKey);

// Case, spaces and hyphens do not matter, and the digits 0, 1 and 8, which the alphabet lacks, read as the
// letters O, I and B they look like; a wrong length, another character outside the alphabet or a wrong
// checksum gives nothing.
std::optional<zavik::SymmetricKey> key(const QString &code);

} // namespace RuleSyncCode
