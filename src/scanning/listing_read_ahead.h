#pragma once

#include "platform/directory_listing.h"
#include "scanning/scan_workers.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>

// Reads the listings of directories a walk is about to enter on a few threads of their own, so that
// the kernel's work for one directory overlaps the building of another's records. A listing is read
// as the walk would read it itself: links not followed, hidden items without status, tags attribute
// included.
//
// With a `Descend` function the threads also read on below what they have read: after each listing,
// the subdirectories it names for that listing are asked for together, so the threads keep ahead of a
// depth-first walk instead of waiting for it to ask. Once `readAheadLimit` listings wait to be taken
// (a directory's subdirectories more at most), only the walk's own requests are read ahead.
class ListingReadAhead {
public:
    using Listing = std::optional<QList<zavik::DirectoryItem>>;
    // The subdirectories of a listing worth reading next, as full paths. Runs on the threads.
    using Descend = std::function<QList<QByteArray>(const QByteArray &path, const QList<zavik::DirectoryItem> &items)>;
    // A value noted for a path when it is asked for (before its listing is read), handed back with it.
    using Stamp = std::function<quint64(const QByteArray &path)>;

    struct Taken {
        Listing listing;
        std::optional<quint64> stamp; // none when the path was not asked for
    };

    // Room for the threads to keep ahead of the walk across whole subtrees: with less, the walk finds the
    // next listing unread or half-read every tenth directory and reads it or waits for it itself. A
    // waiting listing holds a few kilobytes.
    static constexpr int readAheadLimit = 2048;

    explicit ListingReadAhead(const char *fileAttribute, Stamp stamp = {}, Descend descend = {},
                              int workers = zavik::scanWorkerCount());
    ListingReadAhead(const ListingReadAhead &) = delete;
    ListingReadAhead &operator=(const ListingReadAhead &) = delete;
    ~ListingReadAhead(); // waits for the listings under way

    // A higher `urgency` is read first; among equals, the earlier request. A depth-first walk gives the
    // depth, so the subdirectories of the directory it is in come before those of its ancestors.
    void request(const QByteArray &path, int urgency = 0);
    // The same for several paths, read one after the other by one thread in the given order: waking a
    // thread costs about as much as reading a small listing, so a directory's subdirectories wake one.
    void request(const QList<QByteArray> &paths, int urgency = 0);
    // The listing of `path`: the one read ahead (waiting for it if need be), otherwise read now.
    Taken take(const QByteArray &path);

private:
    struct Request;
    void readAndDescend(const std::shared_ptr<Request> &request, int urgency);
    void readAll(const QList<std::shared_ptr<Request>> &requests, int urgency);

    const char *m_fileAttribute;
    Stamp m_stamp;
    Descend m_descend;
    QMutex m_lock; // guards m_requested, which the threads extend as they descend
    QHash<QByteArray, std::shared_ptr<Request>> m_requested;
    std::atomic<int> m_waiting{0}; // listings asked for and not yet taken
    std::atomic_bool m_closing = false;
    QThreadPool m_pool; // last: destroyed (and waited for) first
};
