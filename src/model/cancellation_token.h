#pragma once

// A cooperative cancellation flag shared between the caller of a long computation and the computation.
// Copies share one flag; a default-constructed token can still be cancelled through its copies.

#include <atomic>
#include <memory>

namespace zavik {

class CancellationToken {
public:
    CancellationToken() : m_flag(std::make_shared<std::atomic_bool>(false)) {}

    void cancel() const { m_flag->store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_flag->load(std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace zavik
