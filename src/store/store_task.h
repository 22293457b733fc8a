#pragma once

#include "model/cancellation_token.h"

#include <QFuture>

// The handle of one piece of work the store runs in the background: the work reads the token and stops
// once it is cancelled; the future brings its result back. The store keeps such handles in optionals,
// empty while nothing runs, and pairs the replaceable ones with a generation counter so that a late
// result of replaced work is dropped.
template <typename Result = void> struct StoreTask {
    QFuture<Result> future;
    zavik::CancellationToken cancellation;

    void cancel() const { cancellation.cancel(); }
    bool isFinished() const { return future.isFinished(); }
};
