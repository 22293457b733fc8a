#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringView>

namespace zavik {

// The `Key=Value` lines of one `[Group]` of a desktop entry or a systemd unit, values as written (no
// unescaping, which the two formats do differently). Comments and other groups are skipped; a key
// given twice keeps its first value.
QHash<QString, QString> keyFileGroup(const QByteArray &contents, QStringView group);

} // namespace zavik
