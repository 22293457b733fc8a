/*
 * Counts the distinct items behind a list of steps by joining the places each step links into
 * groups, then counting the groups that steps start from. The log overloads reduce their logs to
 * steps and end in that same count. The plan functions work differently: they match plans to logs
 * by standardized source URL alone.
 */
#include "store/organized_item_count.h"

#include "engine/action_kind_groups.h"
#include "model/standardized_path.h"
#include "store/background_source.h"

#include <QHash>
#include <QSet>

namespace {

// The places one item has stood, joined into groups.
class PlaceGroups {
public:
    qsizetype place(const QString &path)
    {
        const auto found = m_places.constFind(path);
        if (found != m_places.cend()) return *found;
        m_parents.append(m_parents.size());
        return *m_places.insert(path, m_parents.size() - 1);
    }
    // Follows parents up to the place that is its own parent, pointing places passed at their
    // grandparents so that later lookups are shorter. A later join can change the answer, so it
    // names a group for good only once joining is over.
    qsizetype group(qsizetype place)
    {
        while (m_parents[place] != place) place = m_parents[place] = m_parents[m_parents[place]];
        return place;
    }
    void join(qsizetype a, qsizetype b) { m_parents[group(a)] = group(b); }

private:
    QHash<QString, qsizetype> m_places;
    QList<qsizetype> m_parents;
};

} // namespace

OrganizedStep OrganizedStep::of(const OperationLog &log)
{
    return {zavik::standardizedPath(log.sourceURL), zavik::standardizedPath(log.destinationURL), log.actionKind,
            log.isFolder};
}

OrganizedItemCount organizedItemCount(const QList<OperationLog> &logs)
{
    QList<OrganizedStep> steps;
    steps.reserve(logs.size());
    for (const OperationLog &log : logs)
        steps.append(OrganizedStep::of(log));
    return organizedItemCount(steps);
}

OrganizedItemCount organizedItemCount(const QList<OrganizedStep> &steps)
{
    PlaceGroups groups;
    QList<qsizetype> sources;
    sources.reserve(steps.size());
    for (const OrganizedStep &step : steps) {
        const qsizetype source = groups.place(step.sourcePath);
        sources.append(source);
        if (zavik::engine::isRelocating(step.actionKind)) groups.join(source, groups.place(step.destinationPath));
    }
    QSet<qsizetype> items;
    QSet<qsizetype> folders;
    // A second pass, since a later step can still join groups. Renaming A to B, moving B to C and
    // copying A to D gives A 0, B 1 and C 2; the sources A and B both end in group 2, so one item
    // is counted, and D gets no place.
    for (qsizetype index = 0; index < steps.size(); ++index) {
        const qsizetype item = groups.group(sources[index]);
        items.insert(item);
        if (steps[index].isFolder) folders.insert(item);
    }
    return {items.size(), folders.size()};
}

OrganizedItemCount organizedItemCount(const QList<OperationLog> &logs, const QUuid &executionBatchID)
{
    QList<OperationLog> done;
    for (const OperationLog &log : logs)
        if (log.executionBatchID == executionBatchID && log.outcome == OperationLogOutcome::completed) done.append(log);
    return organizedItemCount(done);
}

qsizetype organizedFileCount(const QList<OrganizationPlan> &plans, const QList<OperationLog> &completed)
{
    return organizedFileCount(plansDoneBy(plans, completed));
}

QList<OrganizationPlan> plansDoneBy(const QList<OrganizationPlan> &plans, const QList<OperationLog> &completed)
{
    QSet<QUrl> doneSources;
    for (const OperationLog &log : completed)
        doneSources.insert(zavik::standardizedFileURL(log.sourceURL));
    QList<OrganizationPlan> done;
    for (const OrganizationPlan &plan : plans)
        if (doneSources.contains(zavik::standardizedFileURL(plan.sourceURL))) done.append(plan);
    return done;
}
