#pragma once

#include <QHashFunctions>
#include <QString>

// A path with its hash worked out once. Sets of 100,000 paths are looked up several times for each path
// of a batch, and hashing a path costs more than the lookup itself.
struct HashedPath {
    QString path;
    size_t hash = 0;

    HashedPath() = default;
    explicit HashedPath(QString text) : path(std::move(text)), hash(qHash(path)) {}

    friend bool operator==(const HashedPath &a, const HashedPath &b) { return a.hash == b.hash && a.path == b.path; }
    friend size_t qHash(const HashedPath &key, size_t seed = 0) noexcept { return key.hash ^ seed; }
};

Q_DECLARE_TYPEINFO(HashedPath, Q_RELOCATABLE_TYPE);
