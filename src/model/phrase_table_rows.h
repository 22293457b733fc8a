#pragma once

#include "model/translation_row.h"

#include <span>

// A phrase table row is looked up by its source phrase; two-language rows hold only English and
// Simplified Chinese.
using PhraseRow = TranslationRow<const char16_t *>;

// Every row, in table order. Compiled in; the localizer builds its lookup from it once.
std::span<const PhraseRow> phraseTableRows();
