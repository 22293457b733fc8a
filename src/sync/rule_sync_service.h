#pragma once

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"
#include "model/rule_sync_configuration.h"
#include "persistence/serial_queue.h"
#include "persistence/symmetric_key.h"
#include "sync/icloud_rule_sync_file_store.h"
#include "sync/rule_sync_key.h"

#include <QDateTime>
#include <QFuture>

#include <expected>
#include <functional>
#include <memory>

// One sync pass: reads the shared document, verifies and decodes it, merges it with this computer's
// lists, and writes the merged document back only when its content changed. It changes nothing in the
// store; the outcome says what the store should take over. Passes run one at a time on the executor.
class RuleSyncService {
public:
    struct Outcome {
        QList<OrganizationRule> rules;
        QList<ExclusionRule> exclusions;
        RuleSyncConfiguration configuration;
        bool didChangeLocalState = false;
        bool didUpdateRemote = false;
        QDateTime syncedAt;

        bool operator==(const Outcome &) const = default;
    };

    struct SyncError {
        // unavailable: the sync folder is not there. missingKey: the folder holds a document and this
        // computer has no sync key. signedWithAnotherKey: the document is signed, but not under this
        // computer's key. authenticationFailed: the document is no signed one at all. failed: anything
        // else. Every kind but unavailable is described.
        enum class Kind { unavailable, missingKey, signedWithAnotherKey, authenticationFailed, failed };
        Kind kind = Kind::failed;
        QString description;

        bool operator==(const SyncError &) const = default;
        static SyncError unavailable() { return {Kind::unavailable, {}}; }
    };

    template <typename T> using Result = std::expected<T, SyncError>;
    // The signing key; a new sync key may be made only when `mayCreate` is set.
    using HmacProvider = std::function<std::expected<zavik::SymmetricKey, RuleSyncKeyError>(bool mayCreate)>;

    RuleSyncService(std::shared_ptr<const ICloudRuleSyncFileStore> fileStore, HmacProvider hmacProvider,
                    std::shared_ptr<zavik::SerialExecutor> executor, std::function<QDateTime()> now);

    QFuture<Result<Outcome>> synchronize(const QList<OrganizationRule> &localRules,
                                         const QList<ExclusionRule> &localExclusions,
                                         const RuleSyncConfiguration &configuration) const;
    // Whether the folder's document, if there is one, is signed under `syncKey`.
    QFuture<Result<void>> verify(const zavik::SymmetricKey &syncKey) const;

    // The pass itself, on the calling thread.
    static Result<Outcome> pass(const ICloudRuleSyncFileStore &fileStore, const HmacProvider &hmacProvider,
                                const QDateTime &now, const QList<OrganizationRule> &localRules,
                                const QList<ExclusionRule> &localExclusions,
                                const RuleSyncConfiguration &configuration);

private:
    template <typename T> QFuture<T> run(std::function<T()> block) const;

    std::shared_ptr<const ICloudRuleSyncFileStore> m_fileStore;
    HmacProvider m_hmacProvider;
    std::shared_ptr<zavik::SerialExecutor> m_executor;
    std::function<QDateTime()> m_now;
};
