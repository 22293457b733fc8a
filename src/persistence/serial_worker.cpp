#include "persistence/serial_worker.h"

#include <pthread.h>

namespace zavik {

// Shared with the worker, so a job that releases the last owner of its own queue does not pull the
// queue's state away from under the loop that runs it.
struct SerialWorker::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    bool stopping = false;
};

SerialWorker::SerialWorker(const QString &label) : m_label(label), m_state(std::make_shared<State>())
{
    m_thread = std::thread([state = m_state, name = label.left(15).toUtf8()] {
        pthread_setname_np(pthread_self(), name.constData());
        run(state);
    });
}

SerialWorker::~SerialWorker()
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    if (std::this_thread::get_id() == m_thread.get_id())
        m_thread.detach(); // the last owner went away inside one of our own jobs
    else
        m_thread.join();
}

void SerialWorker::run(const std::shared_ptr<State> &state)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(state->mutex);
            state->wake.wait(lock, [&] { return state->stopping || !state->jobs.empty(); });
            if (state->jobs.empty()) return;
            job = std::move(state->jobs.front());
            state->jobs.pop_front();
        }
        if (job) job();
    }
}

void SerialWorker::post(std::function<void()> job)
{
    {
        std::lock_guard lock(m_state->mutex);
        m_state->jobs.push_back(std::move(job));
    }
    m_state->wake.notify_one();
}

void SerialWorker::drain()
{
    sync([] {});
}

bool SerialWorker::isCurrent() const
{
    return std::this_thread::get_id() == m_thread.get_id();
}

} // namespace zavik
