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
    auto request = std::make_shared<Request>();
    request->path = path;
    request->fileAttribute = m_fileAttribute;
    {
        QMutexLocker locker(&m_lock);
        if (m_requested.contains(path)) return;
        // Noted before anything of the listing is read, and under the lock, so that a take finds it.
        if (m_stamp) request->stamp = m_stamp(path);
        m_requested.insert(path, request);
    }
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    m_pool.start([this, request, urgency] { readAndDescend(request, urgency); }, urgency);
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
    for (const QByteArray &path : m_descend(asked->path, *read)) {
        if (enough()) return;
        request(path, urgency + 1);
    }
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
