#pragma once

#include "model/record_coding.h"

// What the creator lookup answered for one file of a directory, valid while the file keeps the size and
// modification time it had then. Kept apart from the directory's listing, so that dropping a listing
// never costs the lookup again.
struct RememberedCreator {
    QString name; // the file's name inside its directory
    qint64 byteSize = 0;
    qint64 modifiedAtMilliseconds = 0;        // since 1970, UTC
    std::optional<QString> sourceApplication; // none is an answer too

    auto fields() const { return std::tie(name, byteSize, modifiedAtMilliseconds, sourceApplication); }

    QJsonObject toJson() const;
    static zavik::Decoded<RememberedCreator> fromJson(const QJsonObject &object);
};
Q_DECLARE_TYPEINFO(RememberedCreator, Q_RELOCATABLE_TYPE);
