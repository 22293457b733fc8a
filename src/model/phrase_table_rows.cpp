#include "model/phrase_table_rows.h"

namespace {
constexpr PhraseRow rows[] = {
    {u"Dry Run", u"Dry Run", u"Dry Run", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
};
} // namespace

std::span<const PhraseRow> phraseTableRows()
{
    return rows;
}
