#pragma once

#include <chrono>
#include <functional>

namespace zavik {

// A moment after which long work stops, read from a clock that tests can replace.
class Deadline {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `limit` from now on `clock` (the steady clock when none is given).
    explicit Deadline(std::chrono::milliseconds limit, Clock clock = {})
        : m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
          m_at(m_clock() + limit)
    {
    }

    bool hasPassed() const { return m_clock() >= m_at; }

private:
    Clock m_clock;
    std::chrono::steady_clock::time_point m_at;
};

} // namespace zavik
