#pragma once

#include "persistence/serial_worker.h"

#include <functional>

namespace zavik {

// Runs blocks one at a time in the order submitted. Stores take one so tests can hand in their own.
class SerialExecutor {
public:
    virtual ~SerialExecutor() = default;
    virtual void async(std::function<void()> block) = 0;
    // Returns once `block`, and so everything submitted before it, has run.
    virtual void sync(std::function<void()> block) = 0;
};

// The executor on a worker thread of its own. Blocks still waiting when it is destroyed run first.
class SerialQueue final : public SerialExecutor {
public:
    explicit SerialQueue(const QString &label) : m_worker(label) {}

    void async(std::function<void()> block) override { m_worker.post(std::move(block)); }
    void sync(std::function<void()> block) override { m_worker.sync(std::move(block)); }

private:
    SerialWorker m_worker;
};

} // namespace zavik
