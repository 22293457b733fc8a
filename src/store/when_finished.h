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
// producer went away with the store) runs `cancelled` instead; a context gone by then runs neither.
template <typename T, typename Next, typename Cancelled>
void whenFinished(QObject *context, QFuture<T> future, Next next, Cancelled cancelled)
{
    whenDone(context, std::move(future),
             [next = std::move(next), cancelled = std::move(cancelled)](const QFuture<T> &finished) mutable {
                 if (finished.isCanceled())
                     cancelled();
                 else if constexpr (std::is_void_v<T>)
                     next();
                 else
                     next(finished.result());
             });
}

// The same, a cancelled future running nothing.
template <typename T, typename Next> void whenFinished(QObject *context, QFuture<T> future, Next next)
{
    whenFinished(context, std::move(future), std::move(next), [] {});
}

// A promise already started, shared by the steps of a chain that finish it.
template <typename T = void> std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

} // namespace zavik
