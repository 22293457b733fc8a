#pragma once

#include <QHashFunctions>
#include <QUrl>

// A URL with its hash worked out once. The content index holds a text for each of 100,000 files: hashing
// a URL (eight parts, each its own string) costs more than the lookup itself, and a QHash hashes its keys
// again when it grows and when an entry leaves. A QUrl stands in for one wherever an entry is looked up.
struct HashedURL {
    QUrl url;
    size_t hash = 0;

    HashedURL() = default;
    HashedURL(QUrl address) : url(std::move(address)), hash(qHash(url)) {} // NOLINT: a QUrl looks entries up
    operator const QUrl &() const { return url; }                          // NOLINT

    friend bool operator==(const HashedURL &a, const HashedURL &b) { return a.hash == b.hash && a.url == b.url; }
    friend bool operator==(const HashedURL &a, const QUrl &b) { return a.url == b; }
    friend size_t qHash(const HashedURL &key, size_t seed = 0) noexcept { return key.hash ^ seed; }
};

Q_DECLARE_TYPEINFO(HashedURL, Q_RELOCATABLE_TYPE);
