/*
 * Converts the shared document and its dated records to and from JSON, and compares two documents
 * by content. The three record types go through one pair of templates, so their JSON differs just
 * in key names and value type. For comparison, records are matched by identifier instead of list
 * position. A field added to the document needs an entry in `toJson`, `fromJson` and `fields`, and
 * in `hasSameContent` if it counts as content.
 */
#include "sync/rule_sync_document.h"

#include "sync/rule_sync_coding.h"

#include <algorithm>
#include <vector>

using namespace zavik;

namespace {

// The three dated records share one form: a value under its key and a date under another.
template <typename Value>
QJsonObject datedJson(const QString &valueKey, const Value &value, const QString &dateKey, const QDateTime &date)
{
    return RecordWriter().set(valueKey, value).set(dateKey, date).object();
}

// `Record` must be an aggregate with the value first and the date second, as the braces below fill
// it by position. Callers name both types, since neither can be deduced from the parameters.
template <typename Record, typename Value>
Decoded<Record> datedFromJson(const QJsonObject &object, const QString &record, const QString &valueKey,
                              const QString &dateKey)
{
    RecordReader reader(object, record);
    Value value;
    QDateTime date;
    reader.required(valueKey, value);
    RuleSyncCoding::requireDate(reader, dateKey, date);
    // The record is built even after a failed read, so it may hold default values here; `finish`
    // decides between it and an error.
    return reader.finish(Record{std::move(value), std::move(date)});
}

} // namespace

QJsonObject SyncedRuleRecord::toJson() const
{
    return datedJson(QStringLiteral("rule"), rule, QStringLiteral("modifiedAt"), modifiedAt);
}

Decoded<SyncedRuleRecord> SyncedRuleRecord::fromJson(const QJsonObject &object)
{
    return datedFromJson<SyncedRuleRecord, OrganizationRule>(object, QStringLiteral("SyncedRuleRecord"),
                                                             QStringLiteral("rule"), QStringLiteral("modifiedAt"));
}

QJsonObject SyncedExclusionRecord::toJson() const
{
    return datedJson(QStringLiteral("exclusion"), exclusion, QStringLiteral("modifiedAt"), modifiedAt);
}

Decoded<SyncedExclusionRecord> SyncedExclusionRecord::fromJson(const QJsonObject &object)
{
    return datedFromJson<SyncedExclusionRecord, ExclusionRule>(
        object, QStringLiteral("SyncedExclusionRecord"), QStringLiteral("exclusion"), QStringLiteral("modifiedAt"));
}

// The date key of a tombstone is `deletedAt`, not the `modifiedAt` of live records. Both are
// required on reading, so renaming one would make existing files undecodable.
QJsonObject RuleSyncDeletion::toJson() const
{
    return datedJson(QStringLiteral("id"), id, QStringLiteral("deletedAt"), deletedAt);
}

Decoded<RuleSyncDeletion> RuleSyncDeletion::fromJson(const QJsonObject &object)
{
    return datedFromJson<RuleSyncDeletion, QUuid>(object, QStringLiteral("RuleSyncDeletion"), QStringLiteral("id"),
                                                  QStringLiteral("deletedAt"));
}

QJsonObject RuleSyncDocument::toJson() const
{
    return RecordWriter()
        .set(QStringLiteral("schemaVersion"), schemaVersion)
        .set(QStringLiteral("sourceDeviceID"), sourceDeviceID)
        .set(QStringLiteral("updatedAt"), updatedAt)
        .set(QStringLiteral("rules"), rules)
        .set(QStringLiteral("exclusions"), exclusions)
        .set(QStringLiteral("deletedRules"), deletedRules)
        .set(QStringLiteral("deletedExclusions"), deletedExclusions)
        .set(QStringLiteral("ruleOrder"), ruleOrder)
        .set(QStringLiteral("exclusionOrder"), exclusionOrder)
        .set(QStringLiteral("ruleOrderModifiedAt"), ruleOrderModifiedAt)
        .set(QStringLiteral("exclusionOrderModifiedAt"), exclusionOrderModifiedAt)
        .object();
}

Decoded<RuleSyncDocument> RuleSyncDocument::fromJson(const QJsonObject &object)
{
    RecordReader reader(object, QStringLiteral("RuleSyncDocument"));
    RuleSyncDocument document;
    reader.required(QStringLiteral("schemaVersion"), document.schemaVersion);
    reader.required(QStringLiteral("sourceDeviceID"), document.sourceDeviceID);
    // Dates go through `requireDate` instead of `required`, so that a fraction or an offset fails
    // the document.
    RuleSyncCoding::requireDate(reader, QStringLiteral("updatedAt"), document.updatedAt);
    reader.required(QStringLiteral("rules"), document.rules);
    reader.required(QStringLiteral("exclusions"), document.exclusions);
    reader.required(QStringLiteral("deletedRules"), document.deletedRules);
    reader.required(QStringLiteral("deletedExclusions"), document.deletedExclusions);
    reader.required(QStringLiteral("ruleOrder"), document.ruleOrder);
    reader.required(QStringLiteral("exclusionOrder"), document.exclusionOrder);
    RuleSyncCoding::requireDate(reader, QStringLiteral("ruleOrderModifiedAt"), document.ruleOrderModifiedAt);
    RuleSyncCoding::requireDate(reader, QStringLiteral("exclusionOrderModifiedAt"), document.exclusionOrderModifiedAt);
    return reader.finish(std::move(document));
}

namespace {

// Positions of `records` ascending by identifier text.
template <typename Record> std::vector<qsizetype> sortedPositions(const QList<Record> &records)
{
    // Indices are sorted instead of records, so no rule is copied. The stable sort leaves records
    // with equal identifiers in list order, so differing duplicates listed the other way round
    // compare as different.
    std::vector<qsizetype> positions(size_t(records.size()));
    for (qsizetype i = 0; i < records.size(); ++i)
        positions[size_t(i)] = i;
    std::ranges::stable_sort(positions, [&records](qsizetype a, qsizetype b) {
        return RuleSyncCoding::uuidTextLess(syncID(records.at(a)), syncID(records.at(b)));
    });
    return positions;
}

template <typename Record> bool sameRecords(const QList<Record> &a, const QList<Record> &b)
{
    if (a.size() != b.size()) return false;
    const auto positionsA = sortedPositions(a);
    const auto positionsB = sortedPositions(b);
    // Lists [B, A] and [A, B] give positions {1, 0} and {0, 1}: a[1] meets b[0], both A, then a[0]
    // meets b[1], both B. The size check above keeps `positionsB` within bounds.
    for (size_t i = 0; i < positionsA.size(); ++i)
        if (!(a.at(positionsA[i]) == b.at(positionsB[i]))) return false;
    return true;
}

} // namespace

bool RuleSyncDocument::hasSameContent(const RuleSyncDocument &other) const
{
    // The order lists compare element by element, so [A, B] against [B, A] is a change. Their
    // stamps compare to the millisecond: 12:00:00.250 in memory differs from 12:00:00 read back,
    // so a stamp not cut to whole seconds makes equal documents look changed.
    return schemaVersion == other.schemaVersion && sameRecords(rules, other.rules) &&
           sameRecords(exclusions, other.exclusions) && sameRecords(deletedRules, other.deletedRules) &&
           sameRecords(deletedExclusions, other.deletedExclusions) && ruleOrder == other.ruleOrder &&
           exclusionOrder == other.exclusionOrder && ruleOrderModifiedAt == other.ruleOrderModifiedAt &&
           exclusionOrderModifiedAt == other.exclusionOrderModifiedAt;
}
