#pragma once

#include "model/file_record.h"

// Files with the same content, as the duplicate detector groups them; in memory only.
struct DuplicateFileGroup {
    QString hash; // the content digest, also the group's identity
    QList<FileRecord> files;
    qint64 byteSize = 0; // of each file

    auto fields() const { return std::tie(hash, files, byteSize); }
    QString id() const { return hash; }

    // (files − 1) × byteSize; never negative.
    qint64 reclaimableBytes() const;

    // Descending by reclaimable bytes.
    static bool comesBefore(const DuplicateFileGroup &a, const DuplicateFileGroup &b);
    // Stable: equal groups keep the order they arrived in.
    static void sort(QList<DuplicateFileGroup> &groups);
};

// Files that look alike by a shared signature; in memory only.
struct SimilarFileGroup {
    QString signature; // also the group's identity
    QList<FileRecord> files;
    FileCategory category = FileCategory::other;

    auto fields() const { return std::tie(signature, files, category); }
    QString id() const { return signature; }

    qint64 totalByteSize() const;

    // Descending by total size.
    static bool comesBefore(const SimilarFileGroup &a, const SimilarFileGroup &b);
    // Stable: equal groups keep the order they arrived in.
    static void sort(QList<SimilarFileGroup> &groups);
};
