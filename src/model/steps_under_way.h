#pragma once

// How many file steps are at work at this moment: the workers that share it count each step from its
// beginning to its end, and any thread reads the count. Copies share one count, as tokens share a flag.

#include <atomic>
#include <memory>

namespace zavik {

class StepsUnderWay {
public:
    // One step, counted while it lives.
    class Step {
    public:
        explicit Step(std::shared_ptr<std::atomic_int> count) : m_count(std::move(count)) { m_count->fetch_add(1); }
        ~Step() { m_count->fetch_sub(1); }
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

    private:
        std::shared_ptr<std::atomic_int> m_count;
    };

    StepsUnderWay() : m_count(std::make_shared<std::atomic_int>(0)) {}

    [[nodiscard]] Step begin() const { return Step(m_count); }
    bool isAnyUnderWay() const { return m_count->load() > 0; }

private:
    std::shared_ptr<std::atomic_int> m_count;
};

} // namespace zavik
