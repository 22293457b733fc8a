#pragma once

#include "model/translation_row.h"
#include "model/zavik_localization_key.h"

#include <span>

// A key table row has every language.
using KeyRow = TranslationRow<ZavikLocalizationKey>;

// Every row, in key order. Compiled in; the localizer builds its lookup from it once.
std::span<const KeyRow> keyTableRows();
