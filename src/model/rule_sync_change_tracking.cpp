#include "model/rule_sync_configuration.h"

#include <QHash>

#include <algorithm>

using namespace zavik;

// The configuration's dates as the store stamps them on each save; the merger replaces them wholesale.

namespace {

using DateMap = QMap<QString, QDateTime>;

// An identifier's entries: its canonical upper-case key, and the lower-case one another writer may have
// used, so that stamping an identifier never leaves a second entry for it behind.
void removeEntries(DateMap &map, const QString &key)
{
    map.remove(key);
    map.remove(key.toLower());
}

bool hasEntry(const DateMap &map, const QString &key)
{
    return map.contains(key) || map.contains(key.toLower());
}

// First occurrence per identifier.
template <typename Item> QHash<QUuid, const Item *> indexByID(const QList<Item> &items)
{
    QHash<QUuid, const Item *> index;
    index.reserve(items.size());
    for (const Item &item : items)
        if (!index.contains(item.id)) index.insert(item.id, &item);
    return index;
}

template <typename Item> bool sameIDSequence(const QList<Item> &a, const QList<Item> &b)
{
    return std::ranges::equal(a, b, {}, &Item::id, &Item::id);
}

template <typename Item>
void recordListChanges(const QList<Item> &previous, const QList<Item> &current, DateMap &modifiedAt, DateMap &deleted,
                       std::optional<QDateTime> &orderModifiedAt, const QDateTime &at)
{
    const auto previousByID = indexByID(previous);
    const auto currentByID = indexByID(current);
    for (auto it = currentByID.cbegin(); it != currentByID.cend(); ++it) {
        const auto before = previousByID.constFind(it.key());
        if (before != previousByID.cend() && **before == **it) continue;
        const QString key = uuidText(it.key());
        removeEntries(modifiedAt, key);
        modifiedAt.insert(key, at);
        removeEntries(deleted, key);
    }
    for (auto it = previousByID.cbegin(); it != previousByID.cend(); ++it) {
        if (currentByID.contains(it.key())) continue;
        const QString key = uuidText(it.key());
        removeEntries(modifiedAt, key);
        removeEntries(deleted, key);
        deleted.insert(key, at);
    }
    if (!sameIDSequence(previous, current)) orderModifiedAt = at;
}

template <typename Item>
void ensureListMetadata(const QList<Item> &items, DateMap &modifiedAt, std::optional<QDateTime> &orderModifiedAt,
                        const QDateTime &at)
{
    for (const Item &item : items) {
        const QString key = uuidText(item.id);
        if (!hasEntry(modifiedAt, key)) modifiedAt.insert(key, at);
    }
    if (!orderModifiedAt) orderModifiedAt = at;
}

} // namespace

void RuleSyncConfiguration::recordLocalChanges(const QList<OrganizationRule> &previousRules,
                                               const QList<OrganizationRule> &currentRules,
                                               const QList<ExclusionRule> &previousExclusions,
                                               const QList<ExclusionRule> &currentExclusions, const QDateTime &at)
{
    recordListChanges(previousRules, currentRules, ruleModifiedAt, deletedRules, ruleOrderModifiedAt, at);
    recordListChanges(previousExclusions, currentExclusions, exclusionModifiedAt, deletedExclusions,
                      exclusionOrderModifiedAt, at);
}

void RuleSyncConfiguration::ensureMetadata(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                                           const QDateTime &at)
{
    ensureListMetadata(rules, ruleModifiedAt, ruleOrderModifiedAt, at);
    ensureListMetadata(exclusions, exclusionModifiedAt, exclusionOrderModifiedAt, at);
}
