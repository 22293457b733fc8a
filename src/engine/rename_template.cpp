#include "engine/plan_paths.h"
#include "engine/rule_engine.h"
#include "model/file_category_name.h"
#include "model/path_components.h"
#include "model/standardized_path.h"

#include <algorithm>

using namespace zavik::engine;

namespace {

const QString defaultTemplate = QStringLiteral("{date}-{name}.{ext}");
const QString templateTokens[] = {QStringLiteral("{date}"), QStringLiteral("{name}"), QStringLiteral("{ext}"),
                                  QStringLiteral("{category}")};

// Local time zone, C-locale digits: the process's defaults, as every engine shares one format.
QString formattedDate(const QDateTime &date)
{
    return date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd"));
}

// One pass over the template: a token's replacement is never searched again, so a file name that
// itself holds "{ext}" or "{date}" stays as written.
QString substitutedTokens(const QString &templateText, const QString &date, const QString &base,
                          const QString &extension, const QString &category)
{
    const QString *replacements[] = {&date, &base, &extension, &category};
    QString result;
    result.reserve(templateText.size() + base.size() + date.size());
    qsizetype i = 0;
    while (i < templateText.size()) {
        bool replaced = false;
        if (templateText.at(i) == QLatin1Char('{')) {
            for (int t = 0; t < 4; ++t) {
                if (QStringView(templateText).mid(i).startsWith(templateTokens[t])) {
                    result.append(*replacements[t]);
                    i += templateTokens[t].size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) result.append(templateText.at(i++));
    }
    return result;
}

bool isFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

QUrl RuleEngine::renamedURL(const FileRecord &file, const QString &templateText, ZavikLanguage language)
{
    const QString base = zavik::splitFileName(zavik::urlPath(file.url)).base;
    QString trimmed = templateText.trimmed();
    if (trimmed.isEmpty()) trimmed = defaultTemplate;
    const QString date = formattedDate(file.modifiedAt);
    // The file already carries its date: the plan keeps the URL and is dropped later.
    if (trimmed == defaultTemplate && base.startsWith(date + QLatin1Char('-'))) return file.url;

    QString name = substitutedTokens(trimmed, date, base, file.fileExtension, categoryName(file.category, language));
    name.replace(QLatin1Char('/'), QLatin1Char('-'));
    // "." and ".." name the folder and its parent, not a file: like an empty result, they fall back.
    if (!isFileName(name)) name = base;
    if (!isFileName(name)) name = file.name;
    if (!file.fileExtension.isEmpty() && !name.toLower().endsWith(QLatin1Char('.') + file.fileExtension.toLower()))
        name += QLatin1Char('.') + file.fileExtension;
    return appendingPath(file.folderURL, name);
}

bool RuleEngine::isFixedRenameTemplate(const QString &templateText)
{
    const QString trimmed = templateText.trimmed();
    return !trimmed.isEmpty() &&
           std::ranges::none_of(templateTokens, [&](const QString &token) { return trimmed.contains(token); });
}
