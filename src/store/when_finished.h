#pragma once

#include "store/continue_in.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>

namespace zavik {

// Runs `next` with the future's result once it is there, on the context's thread: at once for a finished
// future when called there, so that work that needed no waiting keeps its order. A cancelled future (its
// producer went away with the store) runs nothing, and neither does a context gone by then.
template <typename T, typename Next> void whenFinished(QObject *context, QFuture<T> future, Next next)
{
    whenDone(context, std::move(future), [next = std::move(next)](const QFuture<T> &finished) mutable {
        if (finished.isCanceled()) return;
        if constexpr (std::is_void_v<T>)
            next();
        else
            next(finished.result());
    });
}

// A promise already started, shared by the steps of a chain that finish it.
template <typename T = void> std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

} // namespace zavik
