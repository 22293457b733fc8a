#pragma once

// Last writer wins, per identifier: every rule, exclusion, deletion and each order carries its own date
// and the later one prevails. Ties go to the remote side for records and orders, to the local side
// between two deletions, and to the deletion when a record is dated at it. Pure and never failing.

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"
#include "model/rule_sync_configuration.h"
#include "sync/rule_sync_document.h"

struct RuleSyncMergeResult {
    QList<OrganizationRule> rules;
    QList<ExclusionRule> exclusions;
    RuleSyncConfiguration configuration;
    RuleSyncDocument document;

    auto fields() const { return std::tie(rules, exclusions, configuration, document); }
};

namespace RuleSyncMerger {

// 1970-01-01T00:00:00Z: every date the configuration does not know.
const QDateTime &unknownModificationDate();

// Merges this device's lists and configuration (local edits already recorded) with the document read
// from the shared folder, at the pass's time `at`. While the configuration has not completed its first
// merge, local copies of remote content under other identifiers are dropped first.
RuleSyncMergeResult merge(const QList<OrganizationRule> &localRules, const QList<ExclusionRule> &localExclusions,
                          const RuleSyncConfiguration &configuration, const RuleSyncDocument &remote,
                          const QDateTime &at);

// Local state as a document: the lists in their order with the configuration's dates, its tombstones
// (keys in either case; keys that are no identifier are skipped) and its order dates.
RuleSyncDocument document(const QList<OrganizationRule> &rules, const QList<ExclusionRule> &exclusions,
                          const RuleSyncConfiguration &configuration, const QDateTime &updatedAt);

} // namespace RuleSyncMerger
