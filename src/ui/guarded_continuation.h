#pragma once

#include "store/continue_in.h"

#include <QFuture>
#include <QObject>

#include <type_traits>

// Runs `next` with the future's result on the receiver's thread (the GUI thread, for dialogs and store
// operations), unless `receiver` is gone by then: a page closed while its dialog was still open drops the
// answer instead of acting on a destroyed object. A cancelled future runs nothing.
template <typename T, typename Next> void whenAnswered(QFuture<T> future, QObject *receiver, Next next)
{
    zavik::whenDone(receiver, std::move(future), [next = std::move(next)](const QFuture<T> &answered) mutable {
        if (answered.isCanceled()) return;
        if constexpr (std::is_void_v<T>)
            next();
        else
            next(answered.result());
    });
}

// The same for futures that may finish on a worker thread, with `cancelled` run instead, on the same
// terms, when the future is cancelled.
template <typename T, typename Next, typename Cancelled>
void whenAnsweredOnGuiThread(QFuture<T> future, QObject *receiver, Next next, Cancelled cancelled)
{
    zavik::whenDone(receiver, std::move(future),
                    [next = std::move(next), cancelled = std::move(cancelled)](const QFuture<T> &answered) mutable {
                        if (answered.isCanceled())
                            cancelled();
                        else
                            next(answered.result());
                    });
}
