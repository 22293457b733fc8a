#pragma once

#include "model/record_coding.h"
#include "model/trash_record.h"

#include <QSet>

// The unit of the Trash retention age.
enum class TrashRetentionUnit { hour, day, week, month, year };

// The unit of the Trash size limit.
enum class TrashSizeLimitUnit { mb, gb };

// What the size rule does with a single item larger than the whole limit.
enum class TrashOversizedItemBehavior { leaveInTrash, deleteImmediately };

template <> struct zavik::CaseTable<TrashRetentionUnit> {
    static constexpr const char *typeName = "TrashRetentionUnit";
    static constexpr std::array rawValues{"hour", "day", "week", "month", "year"};
};

template <> struct zavik::CaseTable<TrashSizeLimitUnit> {
    static constexpr const char *typeName = "TrashSizeLimitUnit";
    static constexpr std::array rawValues{"mb", "gb"};
};

template <> struct zavik::CaseTable<TrashOversizedItemBehavior> {
    static constexpr const char *typeName = "TrashOversizedItemBehavior";
    static constexpr std::array rawValues{"leaveInTrash", "deleteImmediately"};
};

constexpr qint64 bytesPerUnit(TrashSizeLimitUnit unit)
{
    return unit == TrashSizeLimitUnit::mb ? 1'048'576 : 1'073'741'824;
}

// The user's clean-up settings: Trash retention by age and size, exclusions, and the tools' switches.
struct CleanupPolicy {
    bool trashDeleteOlderThanEnabled = true;
    qint64 trashMinimumAgeDays = 30; // older stored form of the age; kept, not used by the selection
    qint64 trashMinimumAgeValue = 30;
    TrashRetentionUnit trashMinimumAgeUnit = TrashRetentionUnit::day;
    bool trashSizeLimitEnabled = false;
    qint64 trashMaximumSizeBytes = 10 * 1'073'741'824LL; // older stored form of the limit; kept, not used
    qint64 trashMaximumSizeValue = 10;
    TrashSizeLimitUnit trashMaximumSizeUnit = TrashSizeLimitUnit::gb;
    TrashOversizedItemBehavior trashOversizedItemBehavior = TrashOversizedItemBehavior::leaveInTrash;
    qint64 trashMinimumItemBytes = 0;
    qint64 trashPlanLimit = 10;
    bool appSweepEnabled = false;
    bool diskImageAutoEjectEnabled = false;
    qint64 projectCacheMinimumBytes = 0;
    qint64 appResidualMinimumBytes = 0;
    QStringList excludedNameFragments;
    bool automaticPermanentDeleteEnabled = false;
    qint64 automaticPermanentDeleteMinimumAgeDays = 90;
    qint64 automaticPermanentDeleteMaximumBatchBytes = 250 * 1'048'576LL;

    auto fields() const
    {
        return std::tie(trashDeleteOlderThanEnabled, trashMinimumAgeDays, trashMinimumAgeValue, trashMinimumAgeUnit,
                        trashSizeLimitEnabled, trashMaximumSizeBytes, trashMaximumSizeValue, trashMaximumSizeUnit,
                        trashOversizedItemBehavior, trashMinimumItemBytes, trashPlanLimit, appSweepEnabled,
                        diskImageAutoEjectEnabled, projectCacheMinimumBytes, appResidualMinimumBytes,
                        excludedNameFragments, automaticPermanentDeleteEnabled, automaticPermanentDeleteMinimumAgeDays,
                        automaticPermanentDeleteMaximumBatchBytes);
    }

    static const CleanupPolicy &defaultPolicy();

    // The Trash items to delete for good, in clean-up order. Items whose standardized path is in
    // `inaccessiblePaths` (ones a previous run failed to delete) are left out before the plan limit is
    // applied, so a few undeletable items cannot take every slot of every later run.
    QList<TrashRecord> trashCleanupRecords(const QList<TrashRecord> &records, const QDateTime &now, bool applyingLimit,
                                           const QSet<QString> &inaccessiblePaths = {}) const;

    // The age cut-off in local calendar time: items trashed before it are old enough.
    QDateTime trashRetentionThreshold(const QDateTime &now) const;

    // The size limit in bytes (a negative value counts as 0; saturates instead of overflowing).
    qint64 trashSizeLimitBytes() const;

    // Clean-up order: dated before undated, older content first, then larger, then by name.
    static bool trashCleanupSort(const TrashRecord &lhs, const TrashRecord &rhs);

    QJsonObject toJson() const;
    // Tolerant: every key may be missing; policies stored before value and unit existed keep their age
    // and limit through the older keys.
    static zavik::Decoded<CleanupPolicy> fromJson(const QJsonObject &object);
};
