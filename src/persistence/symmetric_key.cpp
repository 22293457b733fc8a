#include "persistence/symmetric_key.h"

#include <sodium.h>

#include <algorithm>

namespace zavik {

SymmetricKey::SymmetricKey(std::span<const std::uint8_t, size> bytes)
{
    std::ranges::copy(bytes, m_bytes.begin());
}

std::optional<SymmetricKey> SymmetricKey::fromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() != size) return std::nullopt;
    return SymmetricKey(bytes.first<size>());
}

SymmetricKey::~SymmetricKey()
{
    sodium_memzero(m_bytes.data(), m_bytes.size());
}

bool SymmetricKey::operator==(const SymmetricKey &other) const
{
    return sodium_memcmp(m_bytes.data(), other.m_bytes.data(), size) == 0;
}

} // namespace zavik
