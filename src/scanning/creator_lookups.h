#pragma once

#include "model/cancellation_token.h"
#include "scanning/scan_workers.h"

#include <QDateTime>
#include <QString>
#include <QThreadPool>

#include <deque>
#include <functional>
#include <optional>

// Source-application lookups of one walk, run on a few threads of their own while the walk goes on.
// Each lookup gets a ticket in the order it was asked for; its answer is read by that ticket once
// `finish` has returned. A cancelled walk starts no further lookup.
class CreatorLookups {
public:
    using Lookup =
        std::function<std::optional<QString>(const QString &path, const QDateTime &modifiedAt, qint64 byteSize)>;

    CreatorLookups(Lookup lookup, zavik::CancellationToken cancel, int workers = zavik::scanWorkerCount());
    CreatorLookups(const CreatorLookups &) = delete;
    CreatorLookups &operator=(const CreatorLookups &) = delete;
    ~CreatorLookups(); // waits for the lookups under way

    qsizetype add(const QString &path, const QDateTime &modifiedAt, qint64 byteSize);
    // Waits for every lookup asked for; false when the walk was cancelled meanwhile.
    bool finish();
    const std::optional<QString> &answer(qsizetype ticket) const { return m_answers.at(std::size_t(ticket)); }

private:
    Lookup m_lookup;
    zavik::CancellationToken m_cancel;
    std::deque<std::optional<QString>> m_answers; // a deque keeps each answer in place while more are added
    QThreadPool m_pool;
};
