#include "platform/sha256_digester.h"

#include <openssl/evp.h>

#include <utility>

namespace zavik {

namespace {

// Fetched once: looking the algorithm up in the provider tables costs more than digesting a small file.
const EVP_MD *sha256()
{
    static EVP_MD *const algorithm = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return algorithm;
}

} // namespace

struct Sha256Digester::Context {
    EVP_MD_CTX *state = EVP_MD_CTX_new();
    bool started = false; // restarted, and nothing failed since
    ~Context() { EVP_MD_CTX_free(state); }
};

Sha256Digester::Sha256Digester() : m_context(std::make_unique<Context>()) {}

Sha256Digester::~Sha256Digester() = default;

bool Sha256Digester::restart()
{
    m_context->started = m_context->state && sha256() && EVP_DigestInit_ex2(m_context->state, sha256(), nullptr) == 1;
    return m_context->started;
}

bool Sha256Digester::add(const char *bytes, std::size_t size)
{
    if (m_context->started && EVP_DigestUpdate(m_context->state, bytes, size) != 1) m_context->started = false;
    return m_context->started;
}

std::optional<Sha256Digester::Digest> Sha256Digester::finish()
{
    if (!std::exchange(m_context->started, false)) return std::nullopt;
    Digest digest;
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(m_context->state, digest.data(), &length) != 1 || length != digest.size())
        return std::nullopt;
    return digest;
}

} // namespace zavik
