#include "model/translation_table_check.h"

#include "model/phrase_format.h"

#include <QSet>

#include <array>

namespace zavik {

namespace {

constexpr std::array languageColumns{"en", "zh-Hans", "ja", "ko", "fr", "de", "it", "es"};

QString text(const char16_t *value)
{
    return value ? QString::fromUtf16(value) : QString();
}

bool isEmptyText(const char16_t *value)
{
    return value && *value == u'\0';
}

// The kind each argument has in the key, or nullopt when the key itself is inconsistent.
std::optional<QList<char16_t>> argumentKinds(const PhrasePlaceholders &parsed)
{
    QList<char16_t> kinds(parsed.placeholders.size(), u'\0');
    for (const PhrasePlaceholder &placeholder : parsed.placeholders) {
        if (placeholder.argument >= kinds.size() || kinds[placeholder.argument] != u'\0') return std::nullopt;
        kinds[placeholder.argument] = placeholder.kind;
    }
    return kinds;
}

} // namespace

QString placeholderDefect(const QString &key, const QString &translation)
{
    const PhrasePlaceholders keyPlaceholders = phrasePlaceholders(key);
    const PhrasePlaceholders translated = phrasePlaceholders(translation);
    const std::optional<QList<char16_t>> expected = argumentKinds(keyPlaceholders);
    if (!expected) return QStringLiteral("the key's placeholders are inconsistent");
    if (translated.unknownCount != keyPlaceholders.unknownCount)
        return QStringLiteral("unknown %-forms differ from the key's");
    for (const PhrasePluralChoice &choice : translated.choices)
        if (choice.argument < 0) return QStringLiteral("a plural choice without a count");
    if (translated.placeholders.size() != expected->size())
        return QStringLiteral("%1 placeholders where the key has %2")
            .arg(translated.placeholders.size())
            .arg(expected->size());

    qsizetype positional = 0;
    for (const PhrasePlaceholder &placeholder : translated.placeholders)
        positional += placeholder.isPositional ? 1 : 0;
    if (positional != 0 && positional != translated.placeholders.size())
        return QStringLiteral("plain and numbered placeholders mixed");

    const std::optional<QList<char16_t>> kinds = argumentKinds(translated);
    if (!kinds) return QStringLiteral("an argument is used twice or is out of range");
    if (*kinds != *expected) return QStringLiteral("placeholder kinds differ from the key's order");
    return {};
}

QStringList phraseTableDefects(std::span<const PhraseRow> rows)
{
    QStringList defects;
    QSet<QString> seen;
    for (const PhraseRow &row : rows) {
        const QString key = text(row.key);
        if (key.isEmpty()) {
            defects.append(QStringLiteral("a row has an empty key"));
            continue;
        }
        if (seen.contains(key)) defects.append(QStringLiteral("\"%1\": repeated key").arg(key));
        seen.insert(key);

        const auto texts = row.columns();
        int present = 0;
        for (std::size_t column = 0; column < texts.size(); ++column) {
            if (isEmptyText(texts[column]))
                defects.append(QStringLiteral("\"%1\": empty %2 text").arg(key, languageColumns[column]));
            // The key is the source phrase as the code names it; what the user reads ends with the one glyph.
            if (text(texts[column]).endsWith(QLatin1String("...")))
                defects.append(QStringLiteral("\"%1\": %2 text ends with \"...\", not \"…\"").arg(key, languageColumns[column]));
            present += texts[column] ? 1 : 0;
        }
        if (!row.en || !row.zhHans)
            defects.append(QStringLiteral("\"%1\": no English or Simplified-Chinese text").arg(key));
        else if (present != 2 && present != 8)
            defects.append(QStringLiteral("\"%1\": %2 languages, neither two nor all eight").arg(key).arg(present));
    }
    return defects;
}

QStringList phrasePlaceholderDefects(std::span<const PhraseRow> rows)
{
    QStringList defects;
    for (const PhraseRow &row : rows) {
        const QString key = text(row.key);
        const auto texts = row.columns();
        for (std::size_t column = 0; column < texts.size(); ++column) {
            if (!texts[column]) continue;
            const QString defect = placeholderDefect(key, text(texts[column]));
            if (!defect.isEmpty())
                defects.append(QStringLiteral("\"%1\" (%2): %3").arg(key, languageColumns[column], defect));
        }
    }
    return defects;
}

QStringList keyTableDefects(std::span<const KeyRow> rows)
{
    QStringList defects;
    const QList<ZavikLocalizationKey> &keys = allCases<ZavikLocalizationKey>();
    if (rows.size() != std::size_t(keys.size()))
        defects.append(QStringLiteral("%1 rows for %2 keys").arg(rows.size()).arg(keys.size()));
    for (std::size_t position = 0; position < rows.size(); ++position) {
        const KeyRow &row = rows[position];
        const QString name = rawValue(row.key);
        if (position >= std::size_t(keys.size()) || keys[position] != row.key)
            defects.append(QStringLiteral("%1: row %2 is out of key order").arg(name).arg(position));
        const auto texts = row.columns();
        for (std::size_t column = 0; column < texts.size(); ++column) {
            if (!texts[column] || isEmptyText(texts[column]))
                defects.append(QStringLiteral("%1: no %2 text").arg(name, languageColumns[column]));
        }
    }
    return defects;
}

} // namespace zavik
