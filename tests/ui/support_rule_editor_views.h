#pragma once

// What the rule editor's view tests share: finding items, clicking them, naming rules, placeholders.

#include "model/organization_plan.h"
#include "model/organization_rule.h"
#include "model/zavik_localizer.h"
#include "ui/editor/rule_value_placeholders.h"
#include "ui/support_item_lookup.h"
#include "ui/support_view_harness.h"

#include <QQuickItem>
#include <QStringList>
#include <QtTest>

// Every value field's placeholder in a language. A placeholder longer than a narrow field ends in "…"
// as any field's would, so view tests of the rule editor treat them as data, not as cut labels.
inline QStringList valuePlaceholders(ZavikLanguage language)
{
    QStringList placeholders;
    for (const RuleConditionKind kind : zavik::allCases<RuleConditionKind>())
        placeholders.append(ZavikLocalizer::phrase(conditionPlaceholder(kind), language));
    for (const RuleActionKind kind : zavik::allCases<RuleActionKind>())
        placeholders.append(ZavikLocalizer::phrase(actionPlaceholder(kind), language));
    return placeholders;
}

inline QStringList idsOf(const QList<OrganizationRule> &rules)
{
    QStringList ids;
    for (const OrganizationRule &rule : rules)
        ids.append(zavik::uuidText(rule.id));
    return ids;
}

// Items made by a Repeater or a Loader are not QObject children of the view: walk the item tree.
inline QQuickItem *child(QQuickItem *root, const char *name)
{
    if (!root) return nullptr;
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == QString::fromUtf8(name)) return item;
        if (QQuickItem *found = child(item, name)) return found;
    }
    return nullptr;
}

inline void clickCentre(ViewHarness &view, QQuickItem *item)
{
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centreOf(item));
}

// What a Dry Run row shows of a plan as data, which may be cut: the file name, the folder it comes from, and
// where it goes, whole or, too long for its lines, as its folders and its name apart.
inline QStringList planDataTexts(const OrganizationPlan &plan)
{
    const QString destination = plan.destinationURL.toLocalFile();
    QStringList texts{plan.file.name, plan.sourceURL.toLocalFile().section(u'/', 0, -2), destination,
                      destination.section(u'/', 0, -2) + u'/', destination.section(u'/', -1)};
    // The destination's folders cut between two folders, as a narrow column shows them.
    const QString folders = destination.section(u'/', 0, -2) + u'/';
    for (qsizetype at = folders.indexOf(u'/', 1); at >= 0 && at < folders.size() - 1; at = folders.indexOf(u'/', at + 1))
        texts.append(QStringLiteral("\u2026") + folders.mid(at));
    return texts;
}

// Data (names, summaries, placeholders) may be cut at a field's or card's edge; nothing else may be.
inline QStringList faultsBesidesData(ViewHarness &view, const QStringList &data)
{
    QStringList faults = view.userFacingFaults();
    faults.removeIf([&](const QString &fault) {
        return std::ranges::any_of(data, [&](const QString &text) { return fault == QStringLiteral("truncated: ") + text; });
    });
    return faults;
}
