#include "model/cleanup_policy.h"

#include "model/excluded_name_fragments.h"
#include "model/localized_standard_compare.h"

#include <QtNumeric>

#include <algorithm>

using namespace zavik;

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

// Retention ages are capped at about a million years, far beyond any item's stay in the Trash, so an
// absurd stored value means "keep" instead of a date the calendar cannot hold.
qint64 retentionCap(TrashRetentionUnit unit)
{
    switch (unit) {
    case TrashRetentionUnit::hour:
        return 8'766'000'000;
    case TrashRetentionUnit::day:
        return 365'250'000;
    case TrashRetentionUnit::week:
        return 52'178'571;
    case TrashRetentionUnit::month:
        return 12'000'000;
    case TrashRetentionUnit::year:
        return 1'000'000;
    }
    return 0;
}

} // namespace

const CleanupPolicy &CleanupPolicy::defaultPolicy()
{
    static const CleanupPolicy policy;
    return policy;
}

QDateTime CleanupPolicy::trashRetentionThreshold(const QDateTime &now) const
{
    const qint64 n = std::min(std::max<qint64>(trashMinimumAgeValue, 0), retentionCap(trashMinimumAgeUnit));
    // Calendar arithmetic on local wall-clock time: a month back from 31 March is the last day of
    // February, and a day back across a daylight-saving change keeps the time of day.
    const QDateTime local = now.toLocalTime();
    QDateTime threshold;
    switch (trashMinimumAgeUnit) {
    case TrashRetentionUnit::hour:
        threshold = local.addSecs(-n * 3600);
        break;
    case TrashRetentionUnit::day:
        threshold = local.addDays(-n);
        break;
    case TrashRetentionUnit::week:
        threshold = local.addDays(-7 * n);
        break;
    case TrashRetentionUnit::month:
        threshold = local.addMonths(-int(n));
        break;
    case TrashRetentionUnit::year:
        threshold = local.addYears(-int(n));
        break;
    }
    return threshold.isValid() ? threshold : now;
}

qint64 CleanupPolicy::trashSizeLimitBytes() const
{
    const qint64 value = std::max<qint64>(trashMaximumSizeValue, 0);
    qint64 limit = 0;
    if (qMulOverflow(value, bytesPerUnit(trashMaximumSizeUnit), &limit)) return std::numeric_limits<qint64>::max();
    return limit;
}

bool CleanupPolicy::trashCleanupSort(const TrashRecord &lhs, const TrashRecord &rhs)
{
    if (lhs.modifiedAt && rhs.modifiedAt && *lhs.modifiedAt != *rhs.modifiedAt)
        return *lhs.modifiedAt < *rhs.modifiedAt;
    if (lhs.modifiedAt.has_value() != rhs.modifiedAt.has_value()) return lhs.modifiedAt.has_value();
    if (lhs.byteSize != rhs.byteSize) return lhs.byteSize > rhs.byteSize;
    return localizedStandardCompare(lhs.name, rhs.name) < 0;
}

QList<TrashRecord> CleanupPolicy::trashCleanupRecords(const QList<TrashRecord> &records, const QDateTime &now,
                                                      bool applyingLimit, const QSet<QString> &inaccessiblePaths) const
{
    if (!trashDeleteOlderThanEnabled && !trashSizeLimitEnabled) return {};

    const ExcludedNameFragments fragments(excludedNameFragments);
    QList<TrashRecord> candidates;
    for (const TrashRecord &record : records)
        if (record.byteSize >= trashMinimumItemBytes && !fragments.matches(record.name, record.url.path()))
            candidates.append(record);
    std::stable_sort(candidates.begin(), candidates.end(), &CleanupPolicy::trashCleanupSort);

    QList<TrashRecord> result;
    QSet<QString> selectedPaths;
    // Each path is taken once, however many records lead to it.
    const auto select = [&](const TrashRecord &record) {
        const QString path = record.id();
        if (selectedPaths.contains(path)) return false;
        selectedPaths.insert(path);
        result.append(record);
        return true;
    };

    // An amount below 1 (older state, a synchronised or hand-edited file) would put the cut-off at now or the
    // limit at nothing and select the whole Trash for permanent deletion: such a rule selects nothing.
    if (trashDeleteOlderThanEnabled && trashMinimumAgeValue >= 1) {
        // Age is time spent in the Trash; an item whose trashing time is unknown is never old enough.
        const QDateTime threshold = trashRetentionThreshold(now);
        for (const TrashRecord &candidate : std::as_const(candidates))
            if (candidate.trashedAt && *candidate.trashedAt < threshold) select(candidate);
    }

    if (trashSizeLimitEnabled && trashMaximumSizeValue >= 1) {
        const qint64 limit = trashSizeLimitBytes();
        const bool deleteOversized = trashOversizedItemBehavior == TrashOversizedItemBehavior::deleteImmediately;
        QList<TrashRecord> pool;
        for (const TrashRecord &candidate : std::as_const(candidates))
            if (deleteOversized || candidate.byteSize <= limit) pool.append(candidate);

        qint64 remaining = 0;
        for (const TrashRecord &record : std::as_const(pool))
            if (!selectedPaths.contains(record.id())) remaining = saturatingAdd(remaining, record.byteSize);
        if (deleteOversized)
            for (const TrashRecord &record : std::as_const(pool))
                if (record.byteSize > limit && select(record)) remaining = saturatingAdd(remaining, -record.byteSize);
        for (const TrashRecord &record : std::as_const(pool)) {
            if (remaining <= limit) break;
            if (select(record)) remaining = saturatingAdd(remaining, -record.byteSize);
        }
    }

    std::stable_sort(result.begin(), result.end(), &CleanupPolicy::trashCleanupSort);
    if (!inaccessiblePaths.isEmpty())
        result.removeIf([&](const TrashRecord &record) { return inaccessiblePaths.contains(record.id()); });
    if (applyingLimit) result = result.first(std::min<qsizetype>(result.size(), std::max<qint64>(trashPlanLimit, 1)));
    return result;
}

QJsonObject CleanupPolicy::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("trashDeleteOlderThanEnabled"), trashDeleteOlderThanEnabled)
        .set(QStringLiteral("trashMinimumAgeDays"), trashMinimumAgeDays)
        .set(QStringLiteral("trashMinimumAgeValue"), trashMinimumAgeValue)
        .set(QStringLiteral("trashMinimumAgeUnit"), trashMinimumAgeUnit)
        .set(QStringLiteral("trashSizeLimitEnabled"), trashSizeLimitEnabled)
        .set(QStringLiteral("trashMaximumSizeBytes"), trashMaximumSizeBytes)
        .set(QStringLiteral("trashMaximumSizeValue"), trashMaximumSizeValue)
        .set(QStringLiteral("trashMaximumSizeUnit"), trashMaximumSizeUnit)
        .set(QStringLiteral("trashOversizedItemBehavior"), trashOversizedItemBehavior)
        .set(QStringLiteral("trashMinimumItemBytes"), trashMinimumItemBytes)
        .set(QStringLiteral("trashPlanLimit"), trashPlanLimit)
        .set(QStringLiteral("appSweepEnabled"), appSweepEnabled)
        .set(QStringLiteral("diskImageAutoEjectEnabled"), diskImageAutoEjectEnabled)
        .set(QStringLiteral("projectCacheMinimumBytes"), projectCacheMinimumBytes)
        .set(QStringLiteral("appResidualMinimumBytes"), appResidualMinimumBytes)
        .set(QStringLiteral("excludedNameFragments"), excludedNameFragments)
        .set(QStringLiteral("automaticPermanentDeleteEnabled"), automaticPermanentDeleteEnabled)
        .set(QStringLiteral("automaticPermanentDeleteMinimumAgeDays"), automaticPermanentDeleteMinimumAgeDays)
        .set(QStringLiteral("automaticPermanentDeleteMaximumBatchBytes"), automaticPermanentDeleteMaximumBatchBytes)
        .object();
}

Decoded<CleanupPolicy> CleanupPolicy::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("CleanupPolicy"));
    CleanupPolicy policy;
    reader.optional(QStringLiteral("trashDeleteOlderThanEnabled"), policy.trashDeleteOlderThanEnabled);
    reader.optional(QStringLiteral("trashMinimumAgeDays"), policy.trashMinimumAgeDays);
    policy.trashMinimumAgeValue = policy.trashMinimumAgeDays;
    reader.optional(QStringLiteral("trashMinimumAgeValue"), policy.trashMinimumAgeValue);
    reader.optional(QStringLiteral("trashMinimumAgeUnit"), policy.trashMinimumAgeUnit);
    reader.optional(QStringLiteral("trashSizeLimitEnabled"), policy.trashSizeLimitEnabled);
    reader.optional(QStringLiteral("trashMaximumSizeBytes"), policy.trashMaximumSizeBytes);
    const bool hasSizeValue = reader.optional(QStringLiteral("trashMaximumSizeValue"), policy.trashMaximumSizeValue);
    reader.optional(QStringLiteral("trashMaximumSizeUnit"), policy.trashMaximumSizeUnit);
    if (!hasSizeValue) // an older policy: its byte limit in whole units, never below one
        policy.trashMaximumSizeValue =
            std::max<qint64>(policy.trashMaximumSizeBytes / bytesPerUnit(policy.trashMaximumSizeUnit), 1);
    reader.optional(QStringLiteral("trashOversizedItemBehavior"), policy.trashOversizedItemBehavior);
    reader.optional(QStringLiteral("trashMinimumItemBytes"), policy.trashMinimumItemBytes);
    reader.optional(QStringLiteral("trashPlanLimit"), policy.trashPlanLimit);
    reader.optional(QStringLiteral("appSweepEnabled"), policy.appSweepEnabled);
    reader.optional(QStringLiteral("diskImageAutoEjectEnabled"), policy.diskImageAutoEjectEnabled);
    reader.optional(QStringLiteral("projectCacheMinimumBytes"), policy.projectCacheMinimumBytes);
    reader.optional(QStringLiteral("appResidualMinimumBytes"), policy.appResidualMinimumBytes);
    reader.optional(QStringLiteral("excludedNameFragments"), policy.excludedNameFragments);
    reader.optional(QStringLiteral("automaticPermanentDeleteEnabled"), policy.automaticPermanentDeleteEnabled);
    reader.optional(QStringLiteral("automaticPermanentDeleteMinimumAgeDays"),
                    policy.automaticPermanentDeleteMinimumAgeDays);
    reader.optional(QStringLiteral("automaticPermanentDeleteMaximumBatchBytes"),
                    policy.automaticPermanentDeleteMaximumBatchBytes);
    return reader.finish(std::move(policy));
}
