#pragma once

// The merger's first merge only: this device's rules and exclusions that the shared document already holds
// under other identifiers.

#include "sync/rule_sync_document.h"

#include <QByteArray>

namespace RuleSyncMerger {

// Drops from `local` every rule and exclusion whose content the remote side holds under another
// identifier, and their identifiers from its orders; an untouched starter rule goes also when the remote
// rule differs from it only in being switched off or on. No tombstone is written: the copy simply takes
// no part in the merge. An item whose identifier the remote side holds always stays.
void removeInitialSemanticDuplicates(RuleSyncDocument &local, const RuleSyncDocument &remote);

// The rule's stored form with every identifier in it zeroed: equal bytes, equal content.
QByteArray ruleSignature(const OrganizationRule &rule);

} // namespace RuleSyncMerger
