#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace zavik {

// Decodes file or tool output of unknown encoding: UTF-8 first, then UTF-16, then ISO 8859-1, which
// accepts any bytes. `truncated` says the bytes were cut at a byte limit, so a multi-byte UTF-8
// sequence split by the cut is dropped instead of failing the whole text over to another encoding.
QString decodeText(const QByteArray &bytes, bool truncated = false);

// Bytes of a UTF-8 sequence that a cut at a byte limit left unfinished at the end; 0 when the last
// sequence is whole.
qsizetype unfinishedUtf8Tail(QByteArrayView bytes);

} // namespace zavik
