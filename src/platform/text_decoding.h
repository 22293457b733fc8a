#pragma once

#include <QByteArray>
#include <QString>

namespace zavik {

// Decodes file or tool output of unknown encoding: UTF-8 first, then UTF-16, then ISO 8859-1, which
// accepts any bytes. `truncated` says the bytes were cut at a byte limit, so a multi-byte UTF-8
// sequence split by the cut is dropped instead of failing the whole text over to another encoding.
QString decodeText(const QByteArray &bytes, bool truncated = false);

} // namespace zavik
