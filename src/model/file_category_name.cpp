#include "model/file_category_name.h"

#include "model/canonical_text.h"
#include "model/zavik_localizer.h"

QString categoryName(FileCategory category, ZavikLanguage language)
{
    return ZavikLocalizer::phrase(zavik::rawValue(category), language);
}

std::optional<FileCategory> categoryNamed(const QString &text, ZavikLanguage language)
{
    const QString wanted = zavik::canonicalText(text.trimmed());
    const auto names = [&](const QString &name) {
        return QString::compare(wanted, zavik::canonicalText(name), Qt::CaseInsensitive) == 0;
    };
    for (const FileCategory category : zavik::allCases<FileCategory>())
        if (names(zavik::rawValue(category)) || names(categoryName(category, language))) return category;
    return std::nullopt;
}
