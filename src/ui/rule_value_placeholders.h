#pragma once

// The source phrase shown in an empty condition or action value; callers translate it.

#include "model/rule_kinds.h"

#include <QString>

QString conditionPlaceholder(RuleConditionKind kind);
QString actionPlaceholder(RuleActionKind kind);

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What a value input shows for a kind, for QML; kinds by raw value. An unknown kind gets the plain field
// and an empty placeholder.
class RuleValueInputsSingleton : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RuleValueInputs)
    QML_SINGLETON

public:
    using QObject::QObject;
    // "tokens" for a list of values, "plain" for one number, "note" for a kind that takes no value.
    Q_INVOKABLE QString conditionEditor(const QString &kind) const;
    Q_INVOKABLE QString conditionPlaceholder(const QString &kind) const;
    Q_INVOKABLE QString actionPlaceholder(const QString &kind) const;
};
