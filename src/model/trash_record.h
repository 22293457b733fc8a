#pragma once

#include "model/canonical_text.h"
#include "model/standardized_path.h"

#include <QDateTime>
#include <QUrl>

#include <optional>

// One top-level item in a Trash folder.
struct TrashRecord {
    QUrl url;
    QString name;
    qint64 byteSize = 0;
    qint64 fileCount = 0;
    std::optional<QDateTime> modifiedAt; // the content's date, not the time it was trashed
    // When the item entered the Trash (its trash-info deletion date, else the change time of the entry);
    // retention by age is measured from here, so a long-kept file trashed today is not deleted at once.
    std::optional<QDateTime> trashedAt;
    // Where the item was before it was trashed, as its trash-info file says.
    std::optional<QString> originalPath;

    auto fields() const { return std::tie(url, name, byteSize, fileCount, modifiedAt, trashedAt, originalPath); }

    // The path of the URL with "." and ".." resolved; the key views and the inaccessible-item set use.
    QString id() const;
};
