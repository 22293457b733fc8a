#include "scanning/listing_read_ahead.h"

#include <atomic>

struct ListingReadAhead::Request {
    QByteArray path;
    const char *fileAttribute;
    std::atomic_bool claimed = false; // by the worker that reads it, or by the walk that gets there first
    std::promise<Listing> listing;

    // True when this caller read the listing; false when another one had claimed it.
    bool read()
    {
        if (claimed.exchange(true)) return false;
        listing.set_value(zavik::listDirectory(path, false, false, fileAttribute));
        return true;
    }
};

ListingReadAhead::ListingReadAhead(const char *fileAttribute, int workers) : m_fileAttribute(fileAttribute)
{
    m_pool.setMaxThreadCount(std::max(1, workers));
}

ListingReadAhead::~ListingReadAhead()
{
    m_pool.clear();
    m_pool.waitForDone();
}

void ListingReadAhead::request(const QByteArray &path)
{
    if (m_requested.contains(path)) return;
    auto request = std::make_shared<Request>();
    request->path = path;
    request->fileAttribute = m_fileAttribute;
    m_requested.insert(path, request);
    m_pool.start([request] { request->read(); });
}

ListingReadAhead::Listing ListingReadAhead::take(const QByteArray &path)
{
    const auto it = m_requested.find(path);
    if (it == m_requested.end()) return zavik::listDirectory(path, false, false, m_fileAttribute);
    const std::shared_ptr<Request> request = *it;
    m_requested.erase(it);
    // Not started yet: reading it here beats waiting for a worker to reach it.
    std::future<Listing> listing = request->listing.get_future();
    request->read();
    return listing.get();
}
