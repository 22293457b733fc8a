#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

// The future of `work` handed to `run`, which runs it somewhere else: the store's own pool, the shared
// pool or a test's hand.
template <typename T>
QFuture<T> promisedResult(const std::function<void(std::function<void()>)> &run, std::function<T()> work)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    run([promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    return future;
}
