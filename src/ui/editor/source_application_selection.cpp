/*
 * Treats a condition's source-application text as a list of names, split by the rule engine's own
 * parser so that editor and engine agree on the entries.
 */
#include "ui/editor/source_application_selection.h"

#include "engine/rule_engine.h"

namespace {

QStringList names(const QString &selection)
{
    return RuleEngine::conditionValues(RuleConditionKind::sourceApplication, selection);
}

bool contains(const QStringList &names, const QString &name)
{
    return std::ranges::any_of(names,
                               [&](const QString &each) { return each.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace

bool sourceApplicationIsSelected(const QString &selection, const QString &name)
{
    return contains(names(selection), name);
}

std::optional<QString> sourceApplicationSelecting(const QString &selection, const QString &name)
{
    QStringList current = names(selection);
    if (contains(current, name)) return std::nullopt;
    current.append(name);
    // Adding 系统截图 to "Spectacle,Flameshot" gives "Spectacle, Flameshot, 系统截图"; the new name itself
    // is appended untrimmed.
    return current.join(QStringLiteral(", "));
}
