#pragma once

#include "model/record_coding.h"

#include <QJsonObject>
#include <QString>

// The folder the user chose to share rules through, and the mount point of the file system it was on
// when chosen: once that file system is gone, the empty folder left behind is not the shared one.
struct RuleSyncFolder {
    QString path;
    QString mountPoint; // empty when no mount was found for it

    bool operator==(const RuleSyncFolder &) const = default;
    QJsonObject toJson() const;
    static zavik::Decoded<RuleSyncFolder> fromJson(const QJsonObject &object);
};
