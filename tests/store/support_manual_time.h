#pragma once

#include "store/store_timer.h"

#include <QDateTime>
#include <QList>

#include <algorithm>
#include <memory>

// A clock that moves only when the test says so, and timers that fire on it: debounced work is tested
// by moving the clock, never by waiting.
class ManualTime {
public:
    explicit ManualTime(QDateTime start) : m_state(std::make_shared<State>(State{std::move(start), 0, {}})) {}

    QDateTime now() const { return m_state->start.addMSecs(m_state->elapsed); }
    std::function<QDateTime()> clock() const
    {
        return [state = m_state] { return state->start.addMSecs(state->elapsed); };
    }
    StoreTimerFactory timers() const
    {
        return [state = m_state] { return std::unique_ptr<StoreTimer>(new Timer(state)); };
    }

    // Moves the clock on, firing each timer that falls due on the way at its own time.
    void advance(qint64 milliseconds)
    {
        const qint64 target = m_state->elapsed + milliseconds;
        for (;;) {
            Timer *next = nullptr;
            for (Timer *timer : m_state->timers)
                if (timer->m_action && timer->m_due <= target && (!next || timer->m_due < next->m_due)) next = timer;
            if (!next) break;
            m_state->elapsed = next->m_due;
            const auto action = std::move(next->m_action);
            next->m_action = nullptr;
            action();
        }
        m_state->elapsed = target;
    }

private:
    class Timer;
    struct State {
        QDateTime start;
        qint64 elapsed = 0;
        QList<Timer *> timers;
    };

    class Timer final : public StoreTimer {
    public:
        explicit Timer(std::shared_ptr<State> state) : m_state(std::move(state)) { m_state->timers.append(this); }
        ~Timer() override { m_state->timers.removeOne(this); }
        void start(std::chrono::milliseconds delay, std::function<void()> action) override
        {
            m_due = m_state->elapsed + delay.count();
            m_action = std::move(action);
        }
        void stop() override { m_action = nullptr; }
        bool isActive() const override { return bool(m_action); }

        std::shared_ptr<State> m_state;
        qint64 m_due = 0;
        std::function<void()> m_action;
    };

    std::shared_ptr<State> m_state;
};
