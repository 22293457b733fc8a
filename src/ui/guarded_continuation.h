#pragma once

#include "store/continue_in.h"

#include <QFuture>
#include <QObject>

#include <type_traits>

// Runs `next` with the future's result on the receiver's thread (the GUI thread, for dialogs and store
// operations, wherever the future finishes), unless `receiver` is gone by then: a page closed while its
// dialog was still open drops the answer instead of acting on a destroyed object. A cancelled future runs
// `cancelled` instead, on the same terms.
template <typename T, typename Next, typename Cancelled>
void whenAnswered(QFuture<T> future, QObject *receiver, Next next, Cancelled cancelled)
{
    zavik::whenDone(receiver, std::move(future),
                    [next = std::move(next), cancelled = std::move(cancelled)](const QFuture<T> &answered) mutable {
                        if (answered.isCanceled())
                            cancelled();
                        else if constexpr (std::is_void_v<T>)
                            next();
                        else
                            next(answered.result());
                    });
}

// The same, a cancelled future running nothing.
template <typename T, typename Next> void whenAnswered(QFuture<T> future, QObject *receiver, Next next)
{
    whenAnswered(std::move(future), receiver, std::move(next), [] {});
}
