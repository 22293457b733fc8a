#pragma once

#include "store/when_finished.h"

#include <QFuture>
#include <QObject>

// Runs `next` with the future's result on the receiver's thread (the GUI thread, for dialogs and store
// operations, wherever the future finishes), unless `receiver` is gone by then: a page closed while its
// dialog was still open drops the answer instead of acting on a destroyed object. A cancelled future runs
// `cancelled` instead, on the same terms, or nothing.
template <typename T, typename Next, typename Cancelled>
void whenAnswered(QFuture<T> future, QObject *receiver, Next next, Cancelled cancelled)
{
    zavik::whenFinished(receiver, std::move(future), std::move(next), std::move(cancelled));
}

template <typename T, typename Next> void whenAnswered(QFuture<T> future, QObject *receiver, Next next)
{
    zavik::whenFinished(receiver, std::move(future), std::move(next));
}
