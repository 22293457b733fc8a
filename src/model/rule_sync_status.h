#pragma once

#include "model/canonical_text.h"

#include <QDateTime>
#include <QString>

#include <optional>

// Where rule sync stands, as the settings panel shows it. Two statuses are equal when their kind and
// their payload (the sync time, the failure text) are.
struct RuleSyncStatus {
    enum class Kind { disabled, waiting, syncing, synced, unavailable, failed }; // declaration order counts

    Kind kind = Kind::disabled;
    std::optional<QDateTime> syncedAt; // synced: when the last pass succeeded
    std::optional<QString> failure;    // failed: the error's source phrase, or a description the table lacks

    auto fields() const { return std::tie(kind, syncedAt, failure); }

    static RuleSyncStatus disabled() { return {}; }
    static RuleSyncStatus waiting() { return {Kind::waiting, {}, {}}; }
    static RuleSyncStatus syncing() { return {Kind::syncing, {}, {}}; }
    static RuleSyncStatus synced(QDateTime at) { return {Kind::synced, std::move(at), {}}; }
    static RuleSyncStatus unavailable() { return {Kind::unavailable, {}, {}}; }
    static RuleSyncStatus failed(QString message) { return {Kind::failed, {}, std::move(message)}; }
};
