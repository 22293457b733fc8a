#pragma once

#include <QFuture>
#include <QObject>
#include <QPointer>

#include <type_traits>

// Runs `next` with the future's result where the result is delivered (the GUI thread, for dialogs and
// store operations), unless `receiver` is gone by then: a page closed while its dialog was still open
// drops the answer instead of acting on a destroyed object. A cancelled future runs nothing.
template <typename T, typename Next> void whenAnswered(QFuture<T> future, QObject *receiver, Next next)
{
    QPointer<QObject> guard(receiver);
    if constexpr (std::is_void_v<T>) {
        future.then(QtFuture::Launch::Sync, [guard, next = std::move(next)]() mutable {
            if (guard) next();
        });
    } else {
        future.then(QtFuture::Launch::Sync, [guard, next = std::move(next)](T result) mutable {
            if (guard) next(std::move(result));
        });
    }
}
