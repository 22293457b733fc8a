#pragma once

#include "model/exclusion_rule.h"
#include "model/organization_rule.h"
#include "sync/rule_sync_document.h"

#include <QDateTime>
#include <QUuid>

// Small values for the sync tests: identifiers whose text order is their number (with a letter, so that
// their lower-case text differs), dates on one day.
namespace syncvalues {

inline QUuid id(int number)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-a000-000000000000").arg(number, 8, 10, QLatin1Char('0')));
}

// The identifiers inside rule `number`: its conditions, groups, steps and exclusions, never equal to a
// top-level one.
inline QUuid nestedID(int number, int slot)
{
    return QUuid::fromString(QStringLiteral("%1-0000-4000-8000-%2")
                                 .arg(number, 8, 10, QLatin1Char('0'))
                                 .arg(slot, 12, 10, QLatin1Char('0')));
}

inline QDateTime at(int hour, int minute = 0, int second = 0, int millisecond = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(hour, minute, second, millisecond), Qt::UTC);
}

inline QDateTime epoch()
{
    return QDateTime::fromSecsSinceEpoch(0, Qt::UTC);
}

// A rule with something in every nested list, so that each of their identifiers matters.
inline OrganizationRule rule(int number, const QString &name = QStringLiteral("Invoices"))
{
    OrganizationRule rule;
    rule.id = id(number);
    rule.name = name;
    rule.conditionValue = QStringLiteral("pdf");
    rule.actionValue = QStringLiteral("~/Documents/Invoices");
    RuleCondition contains;
    contains.id = nestedID(number, 1);
    contains.kind = RuleConditionKind::nameContains;
    contains.value = QStringLiteral("invoice");
    RuleCondition extension;
    extension.id = nestedID(number, 2);
    extension.value = QStringLiteral("pdf");
    rule.additionalConditions = {contains, extension};
    RuleConditionGroup group;
    group.id = nestedID(number, 3);
    group.conditions.first().id = nestedID(number, 4);
    group.conditions.first().value = QStringLiteral("scan");
    rule.conditionGroups = {group};
    RuleActionStep step;
    step.id = nestedID(number, 5);
    step.kind = RuleActionKind::assignLocalTag;
    step.value = QStringLiteral("Paid");
    rule.actionSteps = {step};
    ExclusionRule own;
    own.id = nestedID(number, 6);
    own.value = QStringLiteral("tmp");
    rule.exclusions = {own};
    return rule;
}

inline ExclusionRule exclusion(int number, const QString &value = QStringLiteral("/home/user/Private"),
                               ExclusionKind kind = ExclusionKind::folderPath, bool isEnabled = true)
{
    return ExclusionRule{id(number), isEnabled, kind, value};
}

} // namespace syncvalues
