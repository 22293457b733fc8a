#pragma once

#include "persistence/operation_ledger_store.h"
#include "persistence/scan_baseline_store.h"
#include "persistence/zavik_secure_storage.h"

// Sealing under the local key for the store's own databases: payloads sealed whole, paths keyed with
// the authentication key so that no stored key reveals a path. A key that cannot be had is reported as a
// key error, which the stores treat as "not now" rather than as damage.
namespace StoreSealing {

ScanBaselineStore::Seal encrypt(zavik::ZavikSecureStorage storage);
ScanBaselineStore::Seal decrypt(zavik::ZavikSecureStorage storage);
ScanBaselineStore::PathKey pathKey(zavik::ZavikSecureStorage storage);

} // namespace StoreSealing
