#pragma once

// Checks of the compiled translation tables. Each returns one line per defect, naming the key; empty when sound.

#include "model/key_table_rows.h"
#include "model/phrase_table_rows.h"

#include <QStringList>

#include <span>

namespace zavik {

// Repeated or empty keys, empty texts, texts ending with "..." where "…" belongs, rows without English or
// Simplified Chinese, rows holding neither exactly those two languages nor all eight.
QStringList phraseTableDefects(std::span<const PhraseRow> rows);

// Translations whose placeholders differ from their key's (see placeholderDefect).
QStringList phrasePlaceholderDefects(std::span<const PhraseRow> rows);

// Keys missing, repeated or out of order, and empty or missing texts.
QStringList keyTableDefects(std::span<const KeyRow> rows);

// Empty when `translation` takes the same arguments as `key`: the same %@ / %d in the same order, or all
// numbered by position with each argument once and of the key's kind, and as many other "%" forms; each
// plural choice has a count to follow.
QString placeholderDefect(const QString &key, const QString &translation);

} // namespace zavik
