/*
 * Runs a sync pass as one sequence of reading, opening, merging, sealing and writing, where the
 * first failure ends it as a SyncError. synchronize() and verify() only queue their work: run()
 * hands a closure to the executor and returns a future, while pass() does the whole job on the
 * calling thread. The closures hold copies and shared pointers rather than the service itself, so
 * queued work does not depend on the service still existing.
 */
#include "sync/rule_sync_service.h"

#include "model/record_coding.h"
#include "sync/rule_sync_coding.h"
#include "sync/rule_sync_document_envelope.h"
#include "sync/rule_sync_merger.h"

#include <QPromise>

using SyncError = RuleSyncService::SyncError;
template <typename T> using Result = RuleSyncService::Result<T>;

namespace {

// A bare std::unexpected converts to a Result of whatever value type the caller returns, so these
// helpers serve them all.
std::unexpected<SyncError> failed(const QString &description)
{
    return std::unexpected(SyncError{SyncError::Kind::failed, description});
}

// Only a missing key keeps a kind of its own; other key errors become `failed` and differ just in
// their description.
std::unexpected<SyncError> keyFailure(const RuleSyncKeyError &error)
{
    const auto kind =
        error.kind == RuleSyncKeyError::Kind::missing ? SyncError::Kind::missingKey : SyncError::Kind::failed;
    return std::unexpected(SyncError{kind, error.description()});
}

std::unexpected<SyncError> openFailure(const RuleSyncDocumentEnvelope::OpenError &error)
{
    using RuleSyncDocumentEnvelope::EnvelopeError;
    // The key error must be ruled out first, because std::get on the next line throws when the
    // variant holds the other type.
    if (const auto *key = std::get_if<RuleSyncKeyError>(&error)) return keyFailure(*key);
    const EnvelopeError envelope = std::get<EnvelopeError>(error);
    const auto kind = envelope == EnvelopeError::signedWithAnotherKey ? SyncError::Kind::signedWithAnotherKey
                                                                      : SyncError::Kind::authenticationFailed;
    return std::unexpected(SyncError{kind, RuleSyncDocumentEnvelope::description(envelope)});
}

// The document in the folder, verified and decoded; nothing when there is none.
Result<std::optional<RuleSyncDocument>> readRemote(const ICloudRuleSyncFileStore &fileStore,
                                                   const RuleSyncDocumentEnvelope::KeyProvider &key)
{
    const auto read = fileStore.read();
    if (!read) return failed(read.error().description());
    // A successful read that found no document is a success with an empty optional. Callers have
    // to check both layers, the error and the emptiness.
    if (!*read) return std::optional<RuleSyncDocument>();
    const auto payload = RuleSyncDocumentEnvelope::open(**read, key);
    if (!payload) return openFailure(payload.error());
    // Decoding comes after opening, so content that fails verification does not reach the decoder.
    auto document = zavik::decodeRecord<RuleSyncDocument>(*payload, QStringLiteral("RuleSyncDocument"));
    if (!document) return failed(document.error().description());
    return std::optional<RuleSyncDocument>(std::move(*document));
}

} // namespace

RuleSyncService::RuleSyncService(std::shared_ptr<const ICloudRuleSyncFileStore> fileStore, HmacProvider hmacProvider,
                                 std::shared_ptr<zavik::SerialExecutor> executor, std::function<QDateTime()> now)
    : m_fileStore(std::move(fileStore)), m_hmacProvider(std::move(hmacProvider)), m_executor(std::move(executor)),
      m_now(std::move(now))
{
}

template <typename T> QFuture<T> RuleSyncService::run(std::function<T()> block) const
{
    // QPromise cannot be copied, so a shared pointer lets the closure be copied and keeps the
    // promise alive until the block has run. If the closure is dropped unrun, the promise's
    // destructor cancels the future instead of leaving it pending.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    m_executor->async([promise, block = std::move(block)] {
        promise->addResult(block());
        promise->finish();
    });
    return future;
}

QFuture<Result<RuleSyncService::Outcome>> RuleSyncService::synchronize(const QList<OrganizationRule> &localRules,
                                                                       const QList<ExclusionRule> &localExclusions,
                                                                       const RuleSyncConfiguration &configuration) const
{
    // The lists are copied now, but now() is called when the pass starts, so a pass that waited in
    // the queue is dated by its real start.
    return run<Result<Outcome>>(
        [fileStore = m_fileStore, hmacProvider = m_hmacProvider, now = m_now, localRules, localExclusions,
         configuration] { return pass(*fileStore, hmacProvider, now(), localRules, localExclusions, configuration); });
}

QFuture<Result<void>> RuleSyncService::verify(const zavik::SymmetricKey &syncKey) const
{
    return run<Result<void>>([fileStore = m_fileStore, syncKey]() -> Result<void> {
        if (!fileStore->isAvailable()) return std::unexpected(SyncError::unavailable());
        // The caller's key is used directly, so the service's own provider is not asked and no key
        // can be created here. An empty folder passes with any key, while a correctly signed
        // document that cannot be decoded still fails.
        const auto remote = readRemote(*fileStore, [&syncKey] { return RuleSyncKey::authenticationKey(syncKey); });
        if (!remote) return std::unexpected(remote.error());
        return {};
    });
}

Result<RuleSyncService::Outcome> RuleSyncService::pass(const ICloudRuleSyncFileStore &fileStore,
                                                       const HmacProvider &hmacProvider, const QDateTime &clock,
                                                       const QList<OrganizationRule> &localRules,
                                                       const QList<ExclusionRule> &localExclusions,
                                                       const RuleSyncConfiguration &configuration)
{
    if (!fileStore.isAvailable()) return std::unexpected(SyncError::unavailable());
    // One time serves the whole pass, so syncedAt, lastSyncAt and the document's updatedAt agree.
    const QDateTime now = RuleSyncCoding::wholeSeconds(clock);

    // Reading asks for the key without permission to create one, since a newly made key could not
    // verify a document that already exists.
    const auto remote = readRemote(fileStore, [&hmacProvider] { return hmacProvider(false); });
    if (!remote) return std::unexpected(remote.error());

    // Starts as the unchanged local state with both flags off. A pass that finds no differences
    // returns exactly this, and only syncedAt shows that it ran.
    Outcome outcome{localRules, localExclusions, configuration, false, false, now};
    RuleSyncDocument toWrite;
    if (*remote) {
        RuleSyncMergeResult merged = RuleSyncMerger::merge(localRules, localExclusions, configuration, **remote, now);
        RuleSyncConfiguration comparable = merged.configuration;
        comparable.lastSyncAt = configuration.lastSyncAt; // the new sync time alone is no change
        if (merged.rules != localRules || merged.exclusions != localExclusions || comparable != configuration) {
            outcome.rules = std::move(merged.rules);
            outcome.exclusions = std::move(merged.exclusions);
            outcome.configuration = std::move(merged.configuration);
            outcome.didChangeLocalState = true;
        }
        toWrite = std::move(merged.document);
        // Checked after the local changes were taken over: a pass that merely pulls remote edits
        // returns here with didChangeLocalState set and writes nothing.
        if (toWrite.hasSameContent(**remote)) return outcome;
    } else {
        // Must precede document(), which reads its dates from this configuration.
        outcome.configuration.ensureMetadata(localRules, localExclusions, now);
        outcome.configuration.hasCompletedInitialMerge = true;
        outcome.configuration.lastSyncAt = now;
        toWrite = RuleSyncMerger::document(localRules, localExclusions, outcome.configuration, now);
        outcome.didChangeLocalState = true;
    }

    // Only an empty folder may be the first to get a sync key: with a document there, a new key would
    // sign over the rules of the computers that made it.
    const bool mayCreateKey = !*remote;
    const auto sealed =
        RuleSyncDocumentEnvelope::seal(zavik::encodeRecord(toWrite), [&] { return hmacProvider(mayCreateKey); });
    if (!sealed) return keyFailure(sealed.error());
    // A failed write returns only the error, so merged local changes are not reported either and
    // the caller has nothing half-finished to adopt.
    if (const auto written = fileStore.write(*sealed); !written) return failed(written.error().description());
    outcome.didUpdateRemote = true;
    return outcome;
}
