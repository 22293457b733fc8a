#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace zavik {

// A 256-bit key. Every copy wipes its bytes when it goes away.
class SymmetricKey {
public:
    static constexpr std::size_t size = 32;

    explicit SymmetricKey(std::span<const std::uint8_t, size> bytes);
    // nullopt unless `bytes` is exactly 32 bytes long.
    static std::optional<SymmetricKey> fromBytes(std::span<const std::uint8_t> bytes);

    SymmetricKey(const SymmetricKey &) = default;
    SymmetricKey &operator=(const SymmetricKey &) = default;
    ~SymmetricKey();

    const std::uint8_t *data() const { return m_bytes.data(); }
    std::span<const std::uint8_t, size> bytes() const { return m_bytes; }

    bool operator==(const SymmetricKey &other) const;

private:
    std::array<std::uint8_t, size> m_bytes{};
};

} // namespace zavik
