#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace zavik {

// Runs blocks one at a time in the order submitted. Stores take one so tests can hand in their own.
class SerialExecutor {
public:
    virtual ~SerialExecutor() = default;
    virtual void async(std::function<void()> block) = 0;
    // Returns once `block`, and so everything submitted before it, has run. Never call it from a block
    // of the same executor.
    virtual void sync(std::function<void()> block) = 0;
};

// A serial queue on a thread of its own. Blocks still waiting when it is destroyed run first.
class SerialQueue final : public SerialExecutor {
public:
    explicit SerialQueue(QString label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue &) = delete;
    SerialQueue &operator=(const SerialQueue &) = delete;

    void async(std::function<void()> block) override;
    void sync(std::function<void()> block) override;

    const QString &label() const { return m_label; }
    bool isCurrentThread() const { return std::this_thread::get_id() == m_thread.get_id(); }

private:
    void run();

    QString m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_blocks;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace zavik
