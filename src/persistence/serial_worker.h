#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace zavik {

// A thread of its own that runs jobs one at a time in the order posted (a database's connection lives on
// one). `sync` runs a job there and waits for its result, inline when already on the worker so a job may
// call back into its own queue; `drain` returns once everything posted before it has run.
class SerialWorker {
public:
    explicit SerialWorker(const QString &label);
    ~SerialWorker(); // runs what is still queued, then stops the worker
    SerialWorker(const SerialWorker &) = delete;
    SerialWorker &operator=(const SerialWorker &) = delete;

    void post(std::function<void()> job);

    template <typename F> std::invoke_result_t<F> sync(F &&job)
    {
        using Result = std::invoke_result_t<F>;
        if (isCurrent()) return job();
        std::packaged_task<Result()> task(std::forward<F>(job));
        std::future<Result> result = task.get_future();
        post([&task] { task(); });
        return result.get();
    }

    void drain();
    bool isCurrent() const;
    QString label() const { return m_label; }

private:
    struct State;
    static void run(const std::shared_ptr<State> &state);

    QString m_label;
    std::shared_ptr<State> m_state;
    std::thread m_thread;
};

} // namespace zavik
