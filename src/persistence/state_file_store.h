#pragma once

#include "model/record_coding.h"
#include "persistence/sealed_box.h"
#include "persistence/serial_queue.h"
#include "persistence/zavik_secure_storage.h"
#include "persistence/zavik_storage_namespace.h"
#include "platform/private_file.h"

#include <QDateTime>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace zavik {

// A value the state writer cannot represent (a non-finite number).
struct StateEncodeError {
    QString detail;
    bool operator==(const StateEncodeError &) const = default;
    QString description() const { return detail; }
};

// A save over a state file that this instance has not read is refused: after a failed load, or by an
// instance that never loaded, the state on disk (readable again once the keyring is unlocked, say) would
// otherwise be replaced by defaults.
struct StateNotLoadedError {
    bool operator==(const StateNotLoadedError &) const = default;
    QString description() const;
};

struct AppStateStoreError {
    std::variant<FileError, ZavikSecureStorageError, SealedBoxError, DecodeError, StateEncodeError, StateNotLoadedError>
        reason;

    bool operator==(const AppStateStoreError &) const = default;
    QString description() const;
    // A key-store refusal (cancelled, failed authentication, locked with no prompt allowed).
    bool isKeychainRefusal() const;
    template <typename T> const T *as() const { return std::get_if<T>(&reason); }
};

template <typename T> using StateResult = std::expected<T, AppStateStoreError>;

// How a state type becomes the JSON text that is sealed, and back. Specialised next to the state type:
//   static StateResult<QByteArray> encode(const State &);
//   static Decoded<State> decode(const QByteArray &);
template <typename State> struct StateDocument;

// The bytes side of the state file: paths, sealing, the legacy file and setting an unreadable file aside.
class SealedStateFile {
public:
    SealedStateFile(const QString &directory, ZavikSecureStorage secureStorage, std::function<QDateTime()> now);

    const QString &encryptedStatePath() const { return m_encryptedStatePath; }
    const QString &legacyStatePath() const { return m_legacyStatePath; }

    enum class Source { none, sealed, legacy };
    struct Contents {
        Source source = Source::none;
        QByteArray json;
    };
    // The opened sealed file when there is one (the legacy file is then not looked at), else the legacy
    // file's text, else nothing.
    StateResult<Contents> read(bool allowKeychainInteraction) const;
    // Creates the folder, seals under the local key (interaction allowed) and replaces the file atomically.
    StateResult<void> write(const QByteArray &json) const;
    StateResult<void> removeLegacy() const;
    // Renames the sealed file to "state.zavik.unreadable-<UTC time>" when it exists.
    StateResult<void> moveSealedFileAside() const;
    // The sealed file or the legacy one is there.
    bool exists() const;

private:
    QString m_directory;
    QString m_encryptedStatePath;
    QString m_legacyStatePath;
    ZavikSecureStorage m_secureStorage;
    std::function<QDateTime()> m_now;
};

// The sealed state file with its serial save queue. Load once at start-up; then schedule saves, each
// written in order on the queue; flush when the application terminates.
template <typename State> class StateFileStore {
public:
    using Completion = std::function<void(std::optional<AppStateStoreError>)>;

    struct Options {
        QString dataDirectory = ZavikStorageNamespace::appSupportDirectory();
        ZavikSecureStorage secureStorage;
        std::shared_ptr<SerialExecutor> saveQueue; // null: a queue of its own, "zavik.app-state-save"
        std::function<QDateTime()> now;            // null: the current time
    };

    StateFileStore() : StateFileStore(Options()) {}
    explicit StateFileStore(Options options)
        : m_queue(options.saveQueue ? options.saveQueue
                                    : std::make_shared<SerialQueue>(QStringLiteral("zavik.app-state-save"))),
          m_core(std::make_shared<Core>(
              options.dataDirectory, std::move(options.secureStorage),
              options.now ? std::move(options.now) : [] { return QDateTime::currentDateTimeUtc(); }))
    {
    }
    StateFileStore(const StateFileStore &) = delete;
    StateFileStore &operator=(const StateFileStore &) = delete;

    const QString &encryptedStatePath() const { return m_core->file.encryptedStatePath(); }
    const QString &legacyStatePath() const { return m_core->file.legacyStatePath(); }

    // nullopt: no state exists yet. Moves a plain legacy file into the sealed one on the way. Saves may
    // replace the file only after a successful load (or a start afresh); a failed load refuses them
    // until a later load succeeds.
    StateResult<std::optional<State>> load(bool allowKeychainInteraction)
    {
        auto loaded = m_core->load(allowKeychainInteraction);
        m_core->claim = loaded ? Claim::owned : Claim::refused;
        return loaded;
    }

    // Writes at once on the caller's thread. Refused over a file this instance has not read.
    StateResult<void> save(const State &state) { return m_core->save(state); }

    // Returns at once; the state is written on the save queue, which then calls `completion` there. A
    // save still waiting for its turn is replaced by a newer one, which holds everything it held: one
    // write serves both, and each completion runs once that write is done, with its outcome.
    void scheduleSave(State state, Completion completion)
    {
        if (!m_core->slot->fill(std::move(state), std::move(completion))) return; // a waiting block will write it
        m_queue->async([weak = std::weak_ptr<Core>(m_core), slot = m_core->slot] {
            if (const auto core = weak.lock()) return core->drain();
            if (auto left = slot->take()) // the store is gone: nothing to write to
                for (const Completion &completion : left->completions)
                    completion(std::nullopt);
        });
    }

    // Blocks until every save scheduled before the call is written and its completion has run.
    void flushPendingSaves()
    {
        m_queue->sync([weak = std::weak_ptr<Core>(m_core)] {
            if (const auto core = weak.lock()) core->drain();
        });
    }

    // The way out after a failed load, on the user's word: the unreadable sealed file is kept aside under
    // a dated name and `state` is written in its place. Runs in order with the queued saves.
    StateResult<void> startAfresh(const State &state)
    {
        StateResult<void> result;
        m_queue->sync([&] {
            result = m_core->file.moveSealedFileAside();
            if (!result) return;
            m_core->claim = Claim::owned;
            result = m_core->write(state);
        });
        return result;
    }

    // A load failed and neither a later load nor a start afresh has cleared it.
    bool isStateNotLoaded() const { return m_core->claim == Claim::refused; }

private:
    // Whether this instance may replace the state on disk: `none` until it loads, starts afresh or
    // writes where no file was; `owned` after that; `refused` after a failed load.
    enum class Claim { none, owned, refused };

    struct PendingSave {
        State state;
        std::vector<Completion> completions;
    };

    // The newest save not yet taken by the queue; filled on the caller's thread, taken on the queue.
    struct SaveSlot {
        std::mutex lock;
        std::optional<PendingSave> waiting;

        // Whether the slot was empty, so that a block must be queued to take it.
        bool fill(State state, Completion completion)
        {
            const std::lock_guard guard(lock);
            if (waiting) {
                waiting->state = std::move(state);
                waiting->completions.push_back(std::move(completion));
                return false;
            }
            waiting = PendingSave{std::move(state), {}};
            waiting->completions.push_back(std::move(completion));
            return true;
        }
        std::optional<PendingSave> take()
        {
            const std::lock_guard guard(lock);
            return std::exchange(waiting, std::nullopt);
        }
    };

    struct Core {
        SealedStateFile file;
        std::atomic<Claim> claim = Claim::none;
        const std::shared_ptr<SaveSlot> slot = std::make_shared<SaveSlot>();
        bool isWritingState = false; // touched only on the save queue

        Core(const QString &directory, ZavikSecureStorage storage, std::function<QDateTime()> now)
            : file(directory, std::move(storage), std::move(now))
        {
        }

        StateResult<void> write(const State &state)
        {
            auto json = StateDocument<State>::encode(state);
            if (!json) return std::unexpected(json.error());
            return file.write(*json);
        }

        StateResult<void> save(const State &state)
        {
            const Claim current = claim;
            if (current == Claim::refused || (current == Claim::none && file.exists()))
                return std::unexpected(AppStateStoreError{StateNotLoadedError{}});
            auto written = write(state);
            Claim unclaimed = Claim::none; // the file is now this instance's own, unless a load just ruled
            if (written) claim.compare_exchange_strong(unclaimed, Claim::owned);
            return written;
        }

        StateResult<std::optional<State>> load(bool allow)
        {
            auto contents = file.read(allow);
            if (!contents) return std::unexpected(contents.error());
            if (contents->source == SealedStateFile::Source::none) return std::optional<State>();
            auto state = StateDocument<State>::decode(contents->json);
            if (!state) return std::unexpected(AppStateStoreError{state.error()});
            if (contents->source == SealedStateFile::Source::legacy) {
                // Written without the latch check: this state has just been read, so nothing is lost.
                if (auto written = write(*state); !written) return std::unexpected(written.error());
                if (auto removed = file.removeLegacy(); !removed) return std::unexpected(removed.error());
            }
            return std::optional<State>(std::move(*state));
        }

        void drain()
        {
            if (isWritingState) return; // a drain further up the stack will find the slot
            isWritingState = true;
            while (auto next = slot->take()) {
                const auto saved = save(next->state);
                const std::optional<AppStateStoreError> outcome =
                    saved ? std::nullopt : std::optional<AppStateStoreError>(saved.error());
                for (const Completion &completion : next->completions)
                    completion(outcome);
            }
            isWritingState = false;
        }
    };

    // Declared first so it is destroyed last: blocks left on it then find the core gone.
    std::shared_ptr<SerialExecutor> m_queue;
    std::shared_ptr<Core> m_core;
};

} // namespace zavik
