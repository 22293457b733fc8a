#pragma once

#include <QFuture>
#include <QPromise>

#include <functional>
#include <memory>

// The future of `work` handed to `run`: the store's background runner or another pool. The promise
// lives with the work, so the future finishes even when nobody waits for it any more.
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
