/*
 * Makes plans for a few chosen records from what the caller passes in, without reading the store
 * itself. One function cuts the stored and fresh texts down to those records; the other builds a
 * rule engine over such an index and the snapshot, plans the records and drops the plans already
 * satisfied.
 */
#include "store/record_plans.h"

#include "engine/plan_satisfaction.h"
#include "model/standardized_path.h"
#include "model/tag_names_by_url.h"

using namespace zavik;

ContentSearchIndex contentOfRecords(const ContentSearchIndex &stored, const QList<FileRecord> &records,
                                    const ContentSearchIndex &fresh)
{
    // Record URLs and index keys are both standardized before they are compared, so differing
    // spellings of one path can meet. A record without text in either index gets no entry.
    QSet<QUrl> urls;
    for (const FileRecord &record : records)
        urls.insert(standardizedFileURL(record.url));
    ContentSearchIndex selected;
    // Fresh texts last, so that they win over a stored text of the same file.
    for (const ContentSearchIndex *index : {&stored, &fresh}) {
        for (auto entry = index->cbegin(); entry != index->cend(); ++entry) {
            const QUrl url = standardizedFileURL(entry.key());
            if (urls.contains(url)) selected.insert(url, entry.value());
        }
    }
    return selected;
}

QList<OrganizationPlan> unsatisfiedRecordPlans(const QList<FileRecord> &records, const ContentSearchIndex &index,
                                               const ZavikStore::PlanRefreshSnapshot &snapshot,
                                               const RuleEngine::Clock &now, bool includeSmartSuggestions,
                                               const CancellationToken &cancellation)
{
    const RuleEngine engine(index, tagNamesByURL(snapshot.fileTagAssignments, snapshot.tags),
                            snapshot.duplicateFileURLs, snapshot.language, now);
    const QList<OrganizationPlan> plans = engine.buildPlans(records, snapshot.rules, snapshot.exclusions,
                                                            includeSmartSuggestions, false, cancellation);
    // The check uses the same tags, assignments and language as the engine above, so both judge by
    // one snapshot.
    const PlanSatisfactionContext context = PlanSatisfaction::makeContext(snapshot.tags, snapshot.fileTagAssignments,
                                                                          snapshot.language, snapshot.madeResults);
    return PlanSatisfaction::filterUnsatisfied(plans, context, cancellation);
}
