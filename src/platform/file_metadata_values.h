#pragma once

#include <QString>
#include <QStringList>

namespace zavik {

// The descriptive metadata a file carries in extended attributes, as values only: where it was
// downloaded from (user.xdg.origin.url, user.xdg.referrer.url), its comment and its Dublin Core
// title, creator, subject and description. Each value is cut at `maximumBytesPerValue`.
QStringList fileMetadataValues(const QString &path, qint64 maximumBytesPerValue);

} // namespace zavik
