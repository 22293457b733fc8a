#pragma once

#include "model/cancellation_token.h"
#include "scanning/scan_workers.h"

#include <QDateTime>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

// Source-application lookups of one walk, run on a few threads of their own while the walk goes on.
// Each lookup gets a ticket in the order it was asked for; its answer is read by that ticket once
// `finish` has returned. Lookups are handed to the threads in batches, since waking a thread costs
// more than checking a file that turns out to be no PDF, and a wake-up lets a thread take the walk's
// processor on a busy machine. A cancelled walk starts no further lookup.
class CreatorLookups {
public:
    using Lookup =
        std::function<std::optional<QString>(const QString &path, const QDateTime &modifiedAt, qint64 byteSize)>;

    CreatorLookups(Lookup lookup, zavik::CancellationToken cancel, int workers = zavik::scanWorkerCount());
    CreatorLookups(const CreatorLookups &) = delete;
    CreatorLookups &operator=(const CreatorLookups &) = delete;
    ~CreatorLookups(); // waits for the lookups under way

    qsizetype add(const QString &path, const QDateTime &modifiedAt, qint64 byteSize);
    // Hands the lookups asked for since the last hand-over to the threads; `add` does so by itself once
    // a batch is full.
    void submit();
    // Waits for every lookup asked for; false when the walk was cancelled meanwhile.
    bool finish();
    const std::optional<QString> &answer(qsizetype ticket) const { return m_answers.at(std::size_t(ticket)); }

    static constexpr qsizetype batchSize = 64;

private:
    struct Pending {
        QString path;
        QDateTime modifiedAt;
        qint64 byteSize;
        std::optional<QString> *answer;
    };

    Lookup m_lookup;
    zavik::CancellationToken m_cancel;
    std::deque<std::optional<QString>> m_answers; // a deque keeps each answer in place while more are added
    std::vector<Pending> m_batch;
    QThreadPool m_pool;
};
