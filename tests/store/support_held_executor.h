#pragma once

#include "persistence/serial_queue.h"

#include <QCoreApplication>
#include <QList>

#include <functional>

// An executor that holds each block until the test lets it run, so a test sees a store while its
// background work is still waiting, and then after it.
class HeldExecutor final : public zavik::SerialExecutor {
public:
    void async(std::function<void()> block) override { m_blocks.append(std::move(block)); }
    void sync(std::function<void()> block) override
    {
        runAll();
        block();
    }

    qsizetype pending() const { return m_blocks.size(); }

    // Runs the oldest block and lets its result reach the store.
    void runNext()
    {
        if (m_blocks.isEmpty()) return;
        m_blocks.takeFirst()();
        QCoreApplication::sendPostedEvents();
    }

    // Runs blocks, also those that the results of earlier ones ask for, until none waits.
    void runAll()
    {
        while (!m_blocks.isEmpty())
            runNext();
    }

private:
    QList<std::function<void()>> m_blocks;
};
