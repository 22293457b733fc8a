#include "model/rule_display_name.h"

#include "model/zavik_localizer.h"

QString ruleDisplayName(const QString &name, ZavikLanguage language)
{
    const QString trimmed = name.trimmed();
    return trimmed.isEmpty() ? ZavikLocalizer::phrase(QStringLiteral("未命名规则"), language) : trimmed;
}
