#pragma once

#include <QByteArray>

#include <cstdint>
#include <span>
#include <vector>

namespace zavik {

// Bytes of a secret, wiped when they go away. QByteArray is implicitly shared and cannot promise that,
// so secrets travel in this instead and are only copied out where a library needs them.
class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(std::span<const std::uint8_t> bytes) : m_bytes(bytes.begin(), bytes.end()) {}
    SecretBytes(const void *data, std::size_t size);
    static SecretBytes fromByteArray(const QByteArray &bytes) { return SecretBytes(bytes.constData(), bytes.size()); }

    SecretBytes(const SecretBytes &other) = default;
    SecretBytes &operator=(const SecretBytes &other);
    SecretBytes(SecretBytes &&other) noexcept;
    SecretBytes &operator=(SecretBytes &&other) noexcept;
    ~SecretBytes() { wipe(); }

    std::size_t size() const { return m_bytes.size(); }
    bool isEmpty() const { return m_bytes.empty(); }
    const std::uint8_t *data() const { return m_bytes.data(); }
    std::span<const std::uint8_t> bytes() const { return m_bytes; }

    // A plain copy, for tests and for back ends that must hand the bytes on; the caller owns its fate.
    QByteArray toByteArray() const
    {
        return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), qsizetype(m_bytes.size()));
    }

    bool operator==(const SecretBytes &other) const;

private:
    void wipe();
    std::vector<std::uint8_t> m_bytes;
};

} // namespace zavik
