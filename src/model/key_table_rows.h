#pragma once

#include "model/zavik_localization_key.h"

#include <span>

// One row of the key table: a key and its text in each of the eight languages (every key has all eight).
struct KeyRow {
    ZavikLocalizationKey key;
    const char16_t *en;
    const char16_t *zhHans;
    const char16_t *ja;
    const char16_t *ko;
    const char16_t *fr;
    const char16_t *de;
    const char16_t *it;
    const char16_t *es;
};

// Every row, in key order. Compiled in; the localizer builds its lookup from it once.
std::span<const KeyRow> keyTableRows();
