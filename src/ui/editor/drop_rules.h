#pragma once

// Which dropped identifier a condition or action row takes. A row only takes rows dragged out of its own
// rule's editor: identifiers such as "primary-action" are the same in every rule, so a drag from another
// card would otherwise move this rule's own elements. Text dragged in from other programs is refused.

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

// What was dropped: its plain-text items and, for a drag out of an editor row, the rule that row belongs to.
struct RuleRowDrop {
    QStringList texts;
    // Empty when the drag did not start at a row of a rule editor.
    QString sourceRuleId;
};

// The row the drop landed on.
struct RuleRowDropTarget {
    QString ruleId;
    std::optional<QString> dragIdentifier;
    bool hasMoveBefore = false;
};

namespace DropRules {

// The identifier to hand to the row's onMoveBefore, or nothing when the row refuses the drop.
std::optional<QString> conditionRowTakes(const RuleRowDrop &drop, const RuleRowDropTarget &target,
                                         const std::optional<QString> &acceptedPrefix);
// Action rows take the action pipeline's identifiers only, whatever their host.
std::optional<QString> actionRowTakes(const RuleRowDrop &drop, const RuleRowDropTarget &target);

} // namespace DropRules

// For QML: an empty string for a refused drop; an empty dragIdentifier or prefix stands for none.
class DropRulesSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(DropRules)
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString conditionRowTakes(const QStringList &texts, const QString &sourceRuleId,
                                          const QString &ruleId, const QString &dragIdentifier, bool hasMoveBefore,
                                          const QString &acceptedPrefix) const;
    Q_INVOKABLE QString actionRowTakes(const QStringList &texts, const QString &sourceRuleId, const QString &ruleId,
                                       const QString &dragIdentifier, bool hasMoveBefore) const;
};
