#pragma once

#include <QList>

#include <memory>
#include <utility>

namespace zavik {

// Whether `value` is the last holder of what it points to, which is then freed wherever it is dropped.
template <typename T> bool holdsAlone(const QList<T> &value)
{
    return value.isDetached();
}
template <typename T> bool holdsAlone(const std::shared_ptr<T> &value)
{
    return value.use_count() == 1;
}

// Hands a large value (a whole history, an engine with its indexes) to `run`, which runs work on a worker,
// to be freed there: freeing it takes the GUI thread a millisecond or more. Where something else still
// holds it, it is only let go of here.
template <typename T, typename Run> void releaseOnWorker(T value, const Run &run)
{
    if (holdsAlone(value)) run([held = std::move(value)]() mutable { held = T(); });
}

} // namespace zavik
