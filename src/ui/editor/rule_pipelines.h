#pragma once

// The rule's conditions and actions as two ordered lists, the inline primary first, and every move and
// duplicate the editor offers on them. Each operation takes the current rule and returns the rewritten one;
// identifiers come from the injected source so that tests can name them.

#include "model/organization_rule.h"

#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

enum class RuleMoveDirection { up, down };

struct RuleConditionPipelineItem {
    QString identifier; // drag identifier
    RuleCondition condition;
    bool operator==(const RuleConditionPipelineItem &) const = default;
};

struct RuleActionPipelineItem {
    QString identifier; // drag identifier
    RuleActionKind kind = RuleActionKind::moveToFolder;
    QString value;
    bool operator==(const RuleActionPipelineItem &) const = default;
};

using UuidSource = std::function<QUuid()>;

namespace RulePipelines {

inline const QString primaryConditionIdentifier = QStringLiteral("rule-condition:primary");
inline const QString conditionIdentifierPrefix = QStringLiteral("rule-condition:");
inline const QString primaryActionIdentifier = QStringLiteral("primary-action");
inline const QString actionStepIdentifierPrefix = QStringLiteral("action-step:");

QString conditionIdentifier(const QUuid &id);
QString actionStepIdentifier(const QUuid &id);

// The primary condition gets a fresh id on every call: it has none of its own.
QList<RuleConditionPipelineItem> conditionPipeline(const OrganizationRule &rule, const UuidSource &newId);
OrganizationRule applyConditionPipeline(OrganizationRule rule, const QList<RuleConditionPipelineItem> &pipeline,
                                        const UuidSource &newId);
QList<RuleActionPipelineItem> actionPipeline(const OrganizationRule &rule);
OrganizationRule applyActionPipeline(OrganizationRule rule, const QList<RuleActionPipelineItem> &pipeline,
                                     const UuidSource &newId);

std::optional<qsizetype> additionalConditionIndex(const OrganizationRule &rule, const QUuid &id);
std::optional<qsizetype> conditionGroupIndex(const OrganizationRule &rule, const QUuid &id);
std::optional<qsizetype> actionStepIndex(const OrganizationRule &rule, const QUuid &id);

OrganizationRule movePrimaryConditionDown(OrganizationRule rule, const UuidSource &newId);
OrganizationRule duplicatePrimaryCondition(OrganizationRule rule, const UuidSource &newId);
OrganizationRule duplicateAdditionalCondition(OrganizationRule rule, const QUuid &id, const UuidSource &newId);
OrganizationRule moveAdditionalCondition(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction,
                                         const UuidSource &newId);
OrganizationRule moveTopLevelCondition(const OrganizationRule &rule, const QString &identifier, const QString &before,
                                       const UuidSource &newId);
OrganizationRule duplicateConditionGroup(OrganizationRule rule, const QUuid &id, const UuidSource &newId);
OrganizationRule moveConditionGroup(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction);

OrganizationRule movePrimaryActionDown(OrganizationRule rule, const UuidSource &newId);
OrganizationRule duplicatePrimaryAction(OrganizationRule rule, const UuidSource &newId);
OrganizationRule duplicateActionStep(OrganizationRule rule, const QUuid &id, const UuidSource &newId);
OrganizationRule moveActionStep(OrganizationRule rule, const QUuid &id, RuleMoveDirection direction,
                                const UuidSource &newId);
OrganizationRule moveActionStep(const OrganizationRule &rule, const QString &identifier, const QString &before,
                                const UuidSource &newId);

} // namespace RulePipelines
