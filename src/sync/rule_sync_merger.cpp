/*
 * Builds a dated document from the local lists and folds a remote one into it, returning lists,
 * configuration and a writable document that describe the same merged state. merge() settles the
 * deletions first, because mergeRecords() needs their final dates to decide which records survive;
 * ordered() then arranges the survivors by whichever side's order is newer. Nothing is kept
 * between calls except two constant dates. Results gathered without a meaningful order are sorted
 * by identifier text, so equal states come out as equal lists.
 */
#include "sync/rule_sync_merger.h"

#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_initial_duplicates.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

using namespace zavik;

namespace RuleSyncMerger {

const QDateTime &unknownModificationDate()
{
    // A function-local static is built on first use and lives until exit, so the returned
    // reference stays valid and does not depend on initialisation order between source files.
    static const QDateTime date = QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
    return date;
}

namespace {

using DateMap = QMap<QString, QDateTime>;

// What a remote tombstone is weighed against when this side has none for its identifier.
const QDateTime &distantPast()
{
    // Year 1 lies before the 1970 date used for unknown times, so a remote tombstone dated 1970
    // still beats having no local tombstone.
    static const QDateTime date(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    return date;
}

template <typename Record> void sortByIDText(QList<Record> &records)
{
    // The sort key is found through the syncID overload for the element type, which lets one
    // template sort records and tombstones alike.
    std::ranges::stable_sort(records, RuleSyncCoding::uuidTextLess,
                             [](const Record &record) { return syncID(record); });
}

// One record per listed item with its date from `dates`; a repeated identifier keeps its first occurrence.
template <typename Record, typename Item>
QList<Record> datedRecords(const QList<Item> &items, const DateMap &dates, QList<QUuid> &order)
{
    QList<Record> records;
    records.reserve(items.size());
    QSet<QUuid> seen;
    seen.reserve(items.size());
    for (const Item &item : items) {
        if (seen.contains(item.id)) continue;
        seen.insert(item.id);
        // An item without a known date gets 1970. It then loses to a remote copy of the same
        // identifier dated then or later, and to a tombstone dated then or later.
        records.append(Record{item, dates.value(uuidText(item.id), unknownModificationDate())});
        // Appended together with the record, so the order names the same identifiers as the
        // records, once each and in the same sequence.
        order.append(item.id);
    }
    return records;
}

// Keys that are no identifier are skipped; two keys naming one identifier in different letter case
// leave its later date.
QList<RuleSyncDeletion> deletionsFrom(const DateMap &tombstones)
{
    QList<RuleSyncDeletion> deletions;
    // Maps an identifier to its index in `deletions`. The indexes hold because the list is only
    // appended to, never reordered or shortened.
    QHash<QUuid, qsizetype> positions;
    for (auto it = tombstones.cbegin(); it != tombstones.cend(); ++it) {
        const auto id = uuidFromText(it.key());
        if (!id) continue;
        // The map's keys are text and therefore case-sensitive, but both spellings parse to one
        // QUuid. A lower-case key dated 10:00 and an upper-case one dated 12:00 leave a single
        // entry dated 12:00.
        if (const auto held = positions.constFind(*id); held != positions.cend()) {
            QDateTime &deletedAt = deletions[*held].deletedAt;
            deletedAt = std::max(deletedAt, it.value());
            continue;
        }
        positions.insert(*id, deletions.size());
        deletions.append({*id, it.value()});
    }
    return deletions;
}

// Every identifier's latest deletion; between equal dates the local one stays. Sorted by identifier text.
QList<RuleSyncDeletion> mergeDeletions(const QList<RuleSyncDeletion> &local, const QList<RuleSyncDeletion> &remote)
{
    QHash<QUuid, QDateTime> latest;
    latest.reserve(local.size() + remote.size());
    for (const RuleSyncDeletion &deletion : local)
        if (!latest.contains(deletion.id)) latest.insert(deletion.id, deletion.deletedAt);
    for (const RuleSyncDeletion &deletion : remote) {
        const auto held = latest.constFind(deletion.id);
        // The strict comparison keeps the local date on a tie. Local 10:00 against remote 10:00
        // changes nothing, while remote 10:01 replaces it. If the remote list repeats an
        // identifier, its latest date remains, since each accepted date becomes the new one to
        // beat.
        if (deletion.deletedAt > (held == latest.cend() ? distantPast() : *held))
            latest.insert(deletion.id, deletion.deletedAt);
    }
    QList<RuleSyncDeletion> merged;
    merged.reserve(latest.size());
    for (auto it = latest.cbegin(); it != latest.cend(); ++it)
        merged.append({it.key(), it.value()});
    // QHash iterates in an unspecified order that can differ between runs, so without this sort
    // the same tombstones could be written in a different sequence each time.
    sortByIDText(merged);
    return merged;
}

// Per identifier the later record, the remote one on equal dates; then every record dated at or before
// its identifier's deletion goes. The order that comes out is `ordered`'s to fix.
template <typename Record>
QList<Record> mergeRecords(const QList<Record> &local, const QList<Record> &remote,
                           const QList<RuleSyncDeletion> &deletions)
{
    QList<Record> merged;
    merged.reserve(local.size() + remote.size());
    // Index of each identifier in `merged`. It is valid only while nothing is removed, which is
    // why deletions are applied after both loops.
    QHash<QUuid, qsizetype> positions;
    for (const Record &record : local) {
        if (positions.contains(syncID(record))) continue;
        positions.insert(syncID(record), merged.size());
        merged.append(record);
    }
    for (const Record &record : remote) {
        const auto held = positions.constFind(syncID(record));
        if (held == positions.cend()) {
            positions.insert(syncID(record), merged.size());
            merged.append(record);
        } else if (!(merged.at(*held).modifiedAt > record.modifiedAt)) {
            // Replaced in place, so the recorded positions stay right. The negated comparison lets
            // ties through: local 10:00 and remote 10:00 take the remote record, while local 10:01
            // keeps its own.
            merged[*held] = record;
        }
    }
    QHash<QUuid, QDateTime> deletedAt;
    deletedAt.reserve(deletions.size());
    for (const RuleSyncDeletion &deletion : deletions)
        deletedAt.insert(deletion.id, deletion.deletedAt);
    // The tombstone is weighed against the winning record only. With a deletion at 10:00, a record
    // dated 10:00 goes and one edited at 10:05 stays; in the latter case the tombstone remains in
    // the deletion list as well.
    merged.removeIf([&deletedAt](const Record &record) {
        const auto deletion = deletedAt.constFind(syncID(record));
        return deletion != deletedAt.cend() && record.modifiedAt <= *deletion;
    });
    return merged;
}

// The records in the preferred order, skipping identifiers without a record; the others after them, by
// identifier text.
template <typename Record> QList<Record> ordered(QList<Record> records, const QList<QUuid> &preferredIDs)
{
    QHash<QUuid, qsizetype> positions;
    positions.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        positions.insert(syncID(records.at(i)), i);
    // Marks records already moved out of `records`, by index, so the second loop can tell what is
    // left.
    std::vector<bool> taken(size_t(records.size()), false);
    QList<Record> result;
    result.reserve(records.size());
    for (const QUuid &id : preferredIDs) {
        const auto position = positions.constFind(id);
        // An identifier listed twice counts only the first time; a second pass would append a
        // record that has already been moved from.
        if (position == positions.cend() || taken[size_t(*position)]) continue;
        taken[size_t(*position)] = true;
        result.append(std::move(records[*position]));
    }
    QList<Record> rest;
    for (qsizetype i = 0; i < records.size(); ++i)
        if (!taken[size_t(i)]) rest.append(std::move(records[i]));
    // With records A, B, C, D and a preferred order of C, X, A, C, the result is C, A, then B and
    // D sorted by identifier text. No record is lost for being absent from the preferred order.
    sortByIDText(rest);
    result.append(std::move(rest));
    return result;
}

// One side's order is taken whole; the two are not interleaved. Items known only to the losing
// side therefore end up behind it through ordered(). The result refers to one of the arguments, so
// both lists must outlive its use.
const QList<QUuid> &winningOrder(const QList<QUuid> &local, const QDateTime &localModifiedAt,
                                 const QList<QUuid> &remote, const QDateTime &remoteModifiedAt)
{
    return remoteModifiedAt >= localModifiedAt ? remote : local;
}

// The configuration's map form: identifier text to date.
template <typename Record> DateMap datesByID(const QList<Record> &records, QDateTime Record::*date)
{
    // The member pointer lets the same code read modifiedAt from records and deletedAt from
    // tombstones.
    DateMap dates;
    for (const Record &record : records)
        dates.insert(uuidText(syncID(record)), record.*date);
    return dates;
}

template <typename Record> QList<QUuid> identifiers(const QList<Record> &records)
{
    QList<QUuid> ids;
    ids.reserve(records.size());
    for (const Record &record : records)
        ids.append(syncID(record));
    return ids;
}

} // namespace

RuleSyncDocument document(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                          const RuleSyncConfiguration &configuration, const QDateTime &updatedAt)
{
    RuleSyncDocument document;
    document.schemaVersion = 1;
    document.sourceDeviceID = configuration.deviceID;
    document.updatedAt = updatedAt;
    // datedRecords() also fills the order list passed to it, so the records and their order come
    // from a single walk over the local list.
    document.rules = datedRecords<SyncedRuleRecord>(rules, configuration.ruleModifiedAt, document.ruleOrder);
    document.exclusions =
        datedRecords<SyncedExclusionRecord>(exclusions, configuration.exclusionModifiedAt, document.exclusionOrder);
    document.deletedRules = deletionsFrom(configuration.deletedRules);
    document.deletedExclusions = deletionsFrom(configuration.deletedExclusions);
    // An order that was never dated counts as 1970, so it gives way to a remote order with the
    // same date or a later one.
    document.ruleOrderModifiedAt = configuration.ruleOrderModifiedAt.value_or(unknownModificationDate());
    document.exclusionOrderModifiedAt = configuration.exclusionOrderModifiedAt.value_or(unknownModificationDate());
    return document;
}

RuleSyncMergeResult merge(const QList<OrganizationRule> &localRules, const QList<ExclusionRule> &localExclusions,
                          const RuleSyncConfiguration &configuration, const RuleSyncDocument &remote,
                          const QDateTime &at)
{
    RuleSyncDocument local = document(localRules, localExclusions, configuration, at);
    // Has to run before the steps below, since they all read `local`. The flag is set in the
    // merged configuration, so once that is adopted later merges skip this.
    if (!configuration.hasCompletedInitialMerge) removeInitialSemanticDuplicates(local, remote);

    QList<RuleSyncDeletion> ruleDeletions = mergeDeletions(local.deletedRules, remote.deletedRules);
    QList<RuleSyncDeletion> exclusionDeletions = mergeDeletions(local.deletedExclusions, remote.deletedExclusions);
    // Identifiers of deleted records may still stand in the winning order; ordered() skips them
    // because mergeRecords() has already dropped their records.
    QList<SyncedRuleRecord> rules =
        ordered(mergeRecords(local.rules, remote.rules, ruleDeletions),
                winningOrder(local.ruleOrder, local.ruleOrderModifiedAt, remote.ruleOrder, remote.ruleOrderModifiedAt));
    QList<SyncedExclusionRecord> exclusions =
        ordered(mergeRecords(local.exclusions, remote.exclusions, exclusionDeletions),
                winningOrder(local.exclusionOrder, local.exclusionOrderModifiedAt, remote.exclusionOrder,
                             remote.exclusionOrderModifiedAt));

    RuleSyncMergeResult result;
    RuleSyncConfiguration &merged = result.configuration;
    // Starts from a full copy so that settings the merge does not touch, such as the device
    // identifier, carry over.
    merged = configuration;
    merged.hasCompletedInitialMerge = true;
    // The date maps are rebuilt from the survivors rather than patched, so dates of items that are
    // gone disappear with them.
    merged.ruleModifiedAt = datesByID(rules, &SyncedRuleRecord::modifiedAt);
    merged.exclusionModifiedAt = datesByID(exclusions, &SyncedExclusionRecord::modifiedAt);
    merged.deletedRules = datesByID(ruleDeletions, &RuleSyncDeletion::deletedAt);
    merged.deletedExclusions = datesByID(exclusionDeletions, &RuleSyncDeletion::deletedAt);
    // The later date belongs to the order winningOrder() picked, so order and date stay a matching
    // pair for the next merge.
    merged.ruleOrderModifiedAt = std::max(local.ruleOrderModifiedAt, remote.ruleOrderModifiedAt);
    merged.exclusionOrderModifiedAt = std::max(local.exclusionOrderModifiedAt, remote.exclusionOrderModifiedAt);
    merged.lastSyncAt = at;

    for (const SyncedRuleRecord &record : rules)
        result.rules.append(record.rule);
    for (const SyncedExclusionRecord &record : exclusions)
        result.exclusions.append(record.exclusion);

    RuleSyncDocument &written = result.document;
    written.schemaVersion = 1;
    written.sourceDeviceID = merged.deviceID;
    written.updatedAt = at;
    // The identifiers and the plain lists above must be read before `rules` and `exclusions` are
    // moved from below.
    written.ruleOrder = identifiers(rules);
    written.exclusionOrder = identifiers(exclusions);
    written.rules = std::move(rules);
    written.exclusions = std::move(exclusions);
    written.deletedRules = std::move(ruleDeletions);
    written.deletedExclusions = std::move(exclusionDeletions);
    // Both optionals were filled above by std::max, so dereferencing them is valid even if the
    // incoming configuration had no order dates.
    written.ruleOrderModifiedAt = *merged.ruleOrderModifiedAt;
    written.exclusionOrderModifiedAt = *merged.exclusionOrderModifiedAt;
    return result;
}

} // namespace RuleSyncMerger
