#pragma once

// What the expanded editor hands each of its rows, worked out from the rule: the WHEN and THEN titles,
// the relation words, which rows may move which way and which may be deleted; and the small edits the
// editor makes itself (the four add buttons, deletions by id, kind and negation writes). Pure functions
// over the rule, so every flag is tested as a table.

#include "model/organization_rule.h"
#include "ui/editor/rule_pipelines.h"

#include <QList>
#include <QString>

#include <optional>

// One row or group card of the editor, by its drag identifier.
struct RuleEditorRowWiring {
    QString identifier;
    // The relation word the row shows as its drag preview's title; absent on the primary rows.
    std::optional<QString> relation;
    bool canMoveUp = false;
    bool canMoveDown = false;
    bool deletable = false;
    bool operator==(const RuleEditorRowWiring &) const = default;
};

namespace RuleEditorWiring {

inline const QString conditionGroupIdentifierPrefix = QStringLiteral("condition-group:");

QString conditionGroupIdentifier(const QUuid &id);

// "AND"/"OR", absent while the WHEN pipeline holds a single element.
std::optional<QString> whenTitle(const OrganizationRule &rule);
// "AND" once there is an action step: an action pipeline always runs every step.
std::optional<QString> thenTitle(const OrganizationRule &rule);
QString relationWord(RuleMatchMode mode);
QString matchModeLabel(RuleMatchMode mode);
// The condition row's relation menu: the plain word, or the negated one. English in every language.
QString conditionRelationWord(RuleConditionKind kind, bool isNegated);

QList<RuleEditorRowWiring> conditionRows(const OrganizationRule &rule);
QList<RuleEditorRowWiring> groupRows(const OrganizationRule &rule);
QList<RuleEditorRowWiring> actionRows(const OrganizationRule &rule);

// The add buttons: one new element with a fresh id at the end of its list.
OrganizationRule addCondition(OrganizationRule rule, const UuidSource &newId);
OrganizationRule addConditionGroup(OrganizationRule rule, const UuidSource &newId);
OrganizationRule addExclusion(OrganizationRule rule, const UuidSource &newId);
OrganizationRule addActionStep(OrganizationRule rule, const UuidSource &newId);

// Deletions remove every element with that id; the primary rows have none and cannot be deleted.
OrganizationRule removeCondition(OrganizationRule rule, const QString &identifier);
OrganizationRule removeConditionGroup(OrganizationRule rule, const QString &identifier);
OrganizationRule removeActionStep(OrganizationRule rule, const QString &identifier);
OrganizationRule removeExclusion(OrganizationRule rule, const QUuid &id);

// Kind menus and the relation menu write their one field and nothing else: the value text is kept
// byte for byte, whatever the new kind expects.
OrganizationRule setConditionKind(OrganizationRule rule, const QString &identifier, RuleConditionKind kind);
OrganizationRule setConditionNegated(OrganizationRule rule, const QString &identifier, bool isNegated);
OrganizationRule setActionKind(OrganizationRule rule, const QString &identifier, RuleActionKind kind);

} // namespace RuleEditorWiring
