#pragma once

#include "store/continue_in.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <memory>
#include <type_traits>

namespace zavik {

// Runs `next` with the future's result once it is there: at once for a finished future, so that work
// that needed no waiting keeps its order, else on the context's thread. A cancelled future (its producer
// went away with the store) runs nothing.
template <typename T, typename Next> void whenFinished(QObject *context, QFuture<T> future, Next next)
{
    if (future.isFinished()) {
        if (future.isCanceled()) return;
        if constexpr (std::is_void_v<T>)
            next();
        else
            next(future.result());
        return;
    }
    if constexpr (std::is_void_v<T>)
        continueIn(context, future, std::move(next));
    else
        continueIn(context, future, [next = std::move(next)](T result) { next(std::move(result)); });
}

// A promise already started, shared by the steps of a chain that finish it.
template <typename T = void> std::shared_ptr<QPromise<T>> startedPromise()
{
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    return promise;
}

} // namespace zavik
