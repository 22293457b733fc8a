#include "store/undone_item_locations.h"

#include "engine/action_kind_groups.h"
#include "model/standardized_path.h"

namespace {

// Steps of one run: its batch, else its snapshot.
QString runKey(const OperationLog &log)
{
    if (log.executionBatchID) return log.executionBatchID->toString();
    return log.snapshotID ? log.snapshotID->toString() : QString();
}

} // namespace

QHash<QUuid, QUrl> undoneItemLocations(const QList<OperationLog> &logs)
{
    // The undone steps that carried an item away, by their run and the place they had left it at.
    QHash<QString, const OperationLog *> carriedTo;
    QList<const OperationLog *> undone;
    for (const OperationLog &log : logs) {
        if (!log.isUndone()) continue;
        undone.append(&log);
        if (zavik::engine::isRelocating(log.actionKind) && !runKey(log).isEmpty())
            carriedTo.insert(runKey(log) + u'\n' + zavik::standardizedPath(log.destinationURL), &log);
    }
    QHash<QUuid, QUrl> locations;
    locations.reserve(undone.size());
    for (const OperationLog *log : std::as_const(undone)) {
        QUrl location = log->sourceURL;
        const QString run = runKey(*log);
        // Each step is passed once at most: a run whose steps led in a circle ends where it began.
        for (qsizetype step = 0; !run.isEmpty() && step < undone.size(); ++step) {
            const auto earlier = carriedTo.constFind(run + u'\n' + zavik::standardizedPath(location));
            if (earlier == carriedTo.cend() || *earlier == log) break;
            location = (*earlier)->sourceURL;
        }
        locations.insert(log->id, location);
    }
    return locations;
}
