#pragma once

#include <array>

// One row of a compiled-in translation table: what it is looked up by and its text per language,
// nullptr where the row has no text for a language.
template <typename Key> struct TranslationRow {
    Key key;
    const char16_t *en;
    const char16_t *zhHans;
    const char16_t *ja;
    const char16_t *ko;
    const char16_t *fr;
    const char16_t *de;
    const char16_t *it;
    const char16_t *es;

    // The texts in the order of the language cases.
    std::array<const char16_t *, 8> columns() const { return {en, zhHans, ja, ko, fr, de, it, es}; }
};
