#include "model/zavik_localizer.h"

#include "model/key_table_rows.h"
#include "model/phrase_format.h"
#include "model/phrase_table_rows.h"
#include "model/system_languages.h"
#include "model/translation_table_check.h"

#include <QHash>
#include <QLocale>

#include <array>
#include <optional>

QString localeIdentifier(ZavikLanguage language)
{
    return language == ZavikLanguage::system ? zavik::systemLanguageIdentifier() : zavik::rawValue(language);
}

namespace ZavikLocalizer {

namespace {

// One text per table language, english first; nullopt where the row has none. Only absence falls back.
using LanguageTexts = std::array<std::optional<QString>, 8>;

constexpr std::size_t englishColumn = 0;
constexpr std::size_t chineseColumn = 1;

std::size_t column(ZavikLanguage resolved)
{
    return std::size_t(zavik::casePosition(resolved) - 1);
}

template <typename Row> LanguageTexts textsOf(const Row &row)
{
    LanguageTexts texts;
    const std::array<const char16_t *, 8> cells = row.columns();
    for (std::size_t at = 0; at < cells.size(); ++at) {
        if (cells[at]) texts[at] = QString::fromUtf16(cells[at]);
    }
    return texts;
}

const QHash<QString, LanguageTexts> &phraseTable()
{
    static const QHash<QString, LanguageTexts> table = [] {
        const std::span<const PhraseRow> rows = phraseTableRows();
        Q_ASSERT_X(zavik::phraseTableDefects(rows).isEmpty(), "ZavikLocalizer",
                   qPrintable(zavik::phraseTableDefects(rows).join(QLatin1Char('\n'))));
        QHash<QString, LanguageTexts> built;
        built.reserve(qsizetype(rows.size()));
        for (const PhraseRow &row : rows)
            built.insert(QString::fromUtf16(row.key), textsOf(row));
        return built;
    }();
    return table;
}

// Indexed by the key's position, which is as direct as a lookup gets.
const std::array<std::optional<LanguageTexts>, zavik::CaseTable<ZavikLocalizationKey>::rawValues.size()> &keyTable()
{
    using Table = std::array<std::optional<LanguageTexts>, zavik::CaseTable<ZavikLocalizationKey>::rawValues.size()>;
    static const Table table = [] {
        const std::span<const KeyRow> rows = keyTableRows();
        Q_ASSERT_X(zavik::keyTableDefects(rows).isEmpty(), "ZavikLocalizer",
                   qPrintable(zavik::keyTableDefects(rows).join(QLatin1Char('\n'))));
        Table built;
        for (const KeyRow &row : rows)
            built[std::size_t(zavik::casePosition(row.key))] = textsOf(row);
        return built;
    }();
    return table;
}

QString lookUpPhrase(const QString &sourcePhrase, ZavikLanguage resolved)
{
    const QHash<QString, LanguageTexts> &table = phraseTable();
    const auto row = table.constFind(sourcePhrase);
    if (row == table.constEnd()) return sourcePhrase;
    if (const std::optional<QString> &text = (*row)[column(resolved)]) return *text;
    if (const std::optional<QString> &english = (*row)[englishColumn]) return *english;
    return sourcePhrase;
}

} // namespace

QString phrase(const QString &sourcePhrase, ZavikLanguage language)
{
    const QString text = lookUpPhrase(sourcePhrase, resolvedLanguage(language));
    // A label for a count ("%{Error|Errores}") asked for alone names the thing itself: its first form.
    if (text.contains(QLatin1String("%{")) && zavik::phrasePlaceholders(text).placeholders.isEmpty())
        return zavik::formatPhrase(text, {}, QLocale::c());
    return text;
}

QString phrase(const QString &sourcePhrase, ZavikLanguage language, const QVariantList &arguments)
{
    // One reading of the system's preference serves both the lookup and the locale, so they cannot disagree.
    const QString identifier = localeIdentifier(language);
    const ZavikLanguage resolved = language == ZavikLanguage::system ? ZavikLocalizer::language(identifier) : language;
    return zavik::formatPhrase(lookUpPhrase(sourcePhrase, resolved), arguments, QLocale(identifier));
}

QString text(ZavikLocalizationKey key, ZavikLanguage language)
{
    const std::optional<LanguageTexts> &row = keyTable()[std::size_t(zavik::casePosition(key))];
    if (!row) return zavik::rawValue(key);
    for (const std::size_t at : {column(resolvedLanguage(language)), englishColumn, chineseColumn}) {
        if (const std::optional<QString> &found = (*row)[at]) return *found;
    }
    return zavik::rawValue(key);
}

QString menuPath(const QStringList &steps)
{
    QStringList kept = steps;
    for (QString &step : kept)
        step.replace(QLatin1Char(' '), QChar(0x00a0));
    return kept.join(QStringLiteral(" › "));
}

ZavikLanguage resolvedLanguage(ZavikLanguage language)
{
    if (language != ZavikLanguage::system) return language;
    return ZavikLocalizer::language(zavik::systemLanguageIdentifier());
}

ZavikLanguage language(const QString &identifier)
{
    // Only the primary language subtag counts: a longer code that merely starts like one of ours
    // (kok, frr, jam) is another language and falls to English.
    qsizetype end = 0;
    while (end < identifier.size() && identifier.at(end) != QLatin1Char('-') && identifier.at(end) != QLatin1Char('_'))
        ++end;
    const QString primary = identifier.left(end).toLower();
    static const QHash<QString, ZavikLanguage> languages{
        {QStringLiteral("zh"), ZavikLanguage::simplifiedChinese},
        {QStringLiteral("ja"), ZavikLanguage::japanese},
        {QStringLiteral("ko"), ZavikLanguage::korean},
        {QStringLiteral("fr"), ZavikLanguage::french},
        {QStringLiteral("de"), ZavikLanguage::german},
        {QStringLiteral("it"), ZavikLanguage::italian},
        {QStringLiteral("es"), ZavikLanguage::spanish},
    };
    return languages.value(primary, ZavikLanguage::english);
}

} // namespace ZavikLocalizer
