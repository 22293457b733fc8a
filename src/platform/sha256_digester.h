#pragma once

// SHA-256 of a byte stream through OpenSSL, which uses the processor's SHA instructions where it has
// them: for hashing many files' contents several times faster than a portable implementation.

#include <array>
#include <cstddef>
#include <memory>
#include <optional>

namespace zavik {

class Sha256Digester {
public:
    using Digest = std::array<unsigned char, 32>;

    Sha256Digester();
    ~Sha256Digester();
    Sha256Digester(const Sha256Digester &) = delete;
    Sha256Digester &operator=(const Sha256Digester &) = delete;

    // Starts a new digest, dropping whatever was added since the last one. False when the library cannot
    // (no memory, no provider of the algorithm); so are the calls that follow until a restart succeeds.
    bool restart();
    bool add(const char *bytes, std::size_t size);
    // The digest of the bytes added since the last restart; restart before adding more.
    std::optional<Digest> finish();

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace zavik
