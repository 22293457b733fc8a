#pragma once

#include "persistence/persisted_app_state.h"
#include "persistence/state_file_store.h"
#include "persistence/zavik_secure_storage.h"

#include <QMap>
#include <QString>
#include <QUuid>

#include <mutex>

namespace zavik {

// New log states that undo and redo record as soon as a slice of their files has moved, so that the
// saved state is never more than one slice behind the disk without the whole state file being
// rewritten for each slice. Each record is sealed under the local key and appended to
// "log-state-journal.zavik" next to the state file; a state file that holds a record's overrides
// carries its sequence number, and once the state on disk holds every record the journal goes.
//
// Appends are not flushed to the disk one by one: a crash of the process loses none of them, and a power
// cut can only lose the newest, which leaves the state behind the files, never ahead of them. `flush`
// makes every record so far durable at once.
class LogStateJournal {
public:
    LogStateJournal(const QString &directory, ZavikSecureStorage secureStorage);
    LogStateJournal(const LogStateJournal &) = delete;
    LogStateJournal &operator=(const LogStateJournal &) = delete;

    const QString &path() const { return m_path; }

    // Appends one record and returns its sequence number. Safe from any thread; only after `replay` or
    // `discardAll` has told the journal where the state on disk stands.
    StateResult<quint64> append(const QMap<QUuid, OperationLogStateOverride> &overrides);

    // Lays the records newer than `savedSequence` over `overrides`, in the order they were written, and
    // returns the newest sequence laid over (`savedSequence` when none). A record cut short by a crash,
    // or one that does not open, ends the reading. Later appends are numbered after every record found.
    quint64 replay(QMap<QUuid, OperationLogStateOverride> &overrides, quint64 savedSequence);

    // Waits until every record appended so far is on the disk. A journal that is gone was let go by a state
    // save holding all of it, and counts as flushed.
    bool flush();

    // A state holding every record up to `sequence` is on disk: the file goes unless a newer record is in it.
    void discardThrough(quint64 sequence);
    // The state on disk is not the one the records were written against (none, or a fresh one).
    void discardAll();

private:
    std::mutex m_lock;
    QString m_directory;
    QString m_path;
    ZavikSecureStorage m_secureStorage;
    quint64 m_lastSequence = 0;
    bool m_hasDirectory = false;
};

} // namespace zavik
