#include "platform/secret_bytes.h"

#include <sodium.h>

namespace zavik {

SecretBytes::SecretBytes(const void *data, std::size_t size)
    : m_bytes(static_cast<const std::uint8_t *>(data), static_cast<const std::uint8_t *>(data) + size)
{
}

SecretBytes &SecretBytes::operator=(const SecretBytes &other)
{
    if (this != &other) {
        wipe();
        m_bytes = other.m_bytes;
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes &&other) noexcept : m_bytes(std::move(other.m_bytes))
{
    other.m_bytes.clear();
}

SecretBytes &SecretBytes::operator=(SecretBytes &&other) noexcept
{
    if (this != &other) {
        wipe();
        m_bytes = std::move(other.m_bytes);
        other.m_bytes.clear();
    }
    return *this;
}

bool SecretBytes::operator==(const SecretBytes &other) const
{
    return m_bytes.size() == other.m_bytes.size() &&
           (m_bytes.empty() || sodium_memcmp(m_bytes.data(), other.m_bytes.data(), m_bytes.size()) == 0);
}

void SecretBytes::wipe()
{
    if (!m_bytes.empty()) sodium_memzero(m_bytes.data(), m_bytes.size());
    m_bytes.clear();
}

} // namespace zavik
