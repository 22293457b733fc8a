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

// The thread that owns one database connection: it runs jobs one at a time in the order posted. `sync`
// runs a job there and waits for its result (inline when already on the worker, so a job may call back
// into its own database); `drain` returns once everything posted before it has run.
class DatabaseWorker {
public:
    explicit DatabaseWorker(const QString &label);
    ~DatabaseWorker(); // runs what is still queued, then stops the worker
    DatabaseWorker(const DatabaseWorker &) = delete;
    DatabaseWorker &operator=(const DatabaseWorker &) = delete;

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
