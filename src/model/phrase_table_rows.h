#pragma once

#include <span>

// One row of the phrase table: the source phrase and its text per language; nullptr where the row has
// no text for that language (two-language rows hold only English and Simplified Chinese).
struct PhraseRow {
    const char16_t *key;
    const char16_t *en;
    const char16_t *zhHans;
    const char16_t *ja;
    const char16_t *ko;
    const char16_t *fr;
    const char16_t *de;
    const char16_t *it;
    const char16_t *es;
};

// Every row, in table order. Compiled in; the localizer builds its lookup from it once.
std::span<const PhraseRow> phraseTableRows();
