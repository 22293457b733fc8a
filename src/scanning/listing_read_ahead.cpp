#include "scanning/listing_read_ahead.h"

struct ListingReadAhead::Request {
    QByteArray path;
    const char *fileAttribute;
    quint64 stamp = 0;
    std::atomic_bool claimed = false; // by the worker that reads it, or by the walk that gets there first
    std::promise<Listing> listing;

    // The listing when this caller read it; none when another one had claimed it.
    std::optional<Listing> read()
    {
        if (claimed.exchange(true)) return std::nullopt;
        return zavik::listDirectory(path, false, false, fileAttribute);
    }
};

ListingReadAhead::ListingReadAhead(const char *fileAttribute, Stamp stamp, Descend descend, int workers)
    : m_fileAttribute(fileAttribute), m_stamp(std::move(stamp)), m_descend(std::move(descend))
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

ListingReadAhead::~ListingReadAhead()
{
    m_closing.store(true);
    m_pool.clear();
    m_pool.waitForDone();
}

void ListingReadAhead::request(const QByteArray &path, int urgency)
{
    request(QList<QByteArray>{path}, urgency);
}

void ListingReadAhead::request(const QList<QByteArray> &paths, int urgency)
{
    QList<std::shared_ptr<Request>> fresh;
    {
        QMutexLocker locker(&m_lock);
        for (const QByteArray &path : paths) {
            if (m_requested.contains(path)) continue;
            auto request = std::make_shared<Request>();
            request->path = path;
            request->fileAttribute = m_fileAttribute;
            // Noted before anything of the listing is read, and under the lock, so that a take finds it.
            if (m_stamp) request->stamp = m_stamp(path);
            m_requested.insert(path, request);
            fresh.append(std::move(request));
        }
    }
    if (fresh.isEmpty()) return;
    m_waiting.fetch_add(int(fresh.size()), std::memory_order_relaxed);
    m_pool.start([this, fresh = std::move(fresh), urgency] { readAll(fresh, urgency); }, urgency);
}

void ListingReadAhead::readAll(const QList<std::shared_ptr<Request>> &requests, int urgency)
{
    for (const std::shared_ptr<Request> &request : requests) {
        if (m_closing.load()) return;
        readAndDescend(request, urgency);
    }
}

void ListingReadAhead::readAndDescend(const std::shared_ptr<Request> &asked, int urgency)
{
    std::optional<Listing> listing = asked->read();
    if (!listing) return;
    const Listing read = *listing; // shares the items with the one handed over, which no one changes
    asked->listing.set_value(std::move(*listing));
    const auto enough = [this] {
        return m_closing.load() || m_waiting.load(std::memory_order_relaxed) >= readAheadLimit;
    };
    if (!m_descend || !read || enough()) return;
    request(m_descend(asked->path, *read), urgency + 1);
}

ListingReadAhead::Taken ListingReadAhead::take(const QByteArray &path)
{
    std::shared_ptr<Request> request;
    {
        QMutexLocker locker(&m_lock);
        const auto it = m_requested.find(path);
        if (it != m_requested.end()) {
            request = *it;
            m_requested.erase(it);
        }
    }
    if (!request) return {zavik::listDirectory(path, false, false, m_fileAttribute), std::nullopt};
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
    // Not started yet: reading it here beats waiting for a worker to reach it.
    if (std::optional<Listing> listing = request->read()) return {std::move(*listing), request->stamp};
    return {request->listing.get_future().get(), request->stamp};
}
