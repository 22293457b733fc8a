#pragma once

#include "platform/directory_listing.h"
#include "scanning/scan_workers.h"

#include <QHash>
#include <QThreadPool>

#include <future>
#include <memory>
#include <optional>

// Reads the listings of directories a walk is about to enter on a few threads of their own, so that
// the kernel's work for one directory overlaps the building of another's records. A listing is read
// as the walk would read it itself: links not followed, hidden items without status, tags attribute
// included.
class ListingReadAhead {
public:
    using Listing = std::optional<QList<zavik::DirectoryItem>>;

    explicit ListingReadAhead(const char *fileAttribute, int workers = zavik::scanWorkerCount());
    ListingReadAhead(const ListingReadAhead &) = delete;
    ListingReadAhead &operator=(const ListingReadAhead &) = delete;
    ~ListingReadAhead(); // waits for the listings under way

    void request(const QByteArray &path);
    // The listing of `path`: the one read ahead (waiting for it if need be), otherwise read now.
    Listing take(const QByteArray &path);

private:
    struct Request;

    const char *m_fileAttribute;
    QHash<QByteArray, std::shared_ptr<Request>> m_requested;
    QThreadPool m_pool;
};
