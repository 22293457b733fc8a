#pragma once

// The source phrase shown in an empty condition or action value; callers translate it.

#include "model/rule_kinds.h"

#include <QString>
#include <QStringList>

QString conditionPlaceholder(RuleConditionKind kind);
QString actionPlaceholder(RuleActionKind kind);

// The four actions that write into a folder get a folder chooser beside their field.
bool isFolderAction(RuleActionKind kind);
// Where the chooser opens: the value itself when it is an absolute path, else wherever the desktop decides.
QString folderChooserStart(const QString &value);
// The chosen folder as the value stores it: absolute, without "." or ".." parts; symbolic links kept.
QString chosenFolderValue(const QString &path);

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
    Q_INVOKABLE bool isFolderAction(const QString &kind) const;
    Q_INVOKABLE bool isHighRiskAction(const QString &kind) const;
    // The kind menus' items: every kind's raw value, in declaration order.
    Q_INVOKABLE QStringList conditionKinds() const;
    Q_INVOKABLE QStringList actionKinds() const;
    // The relation menu's words for a condition kind, untranslated.
    Q_INVOKABLE QString relationWord(const QString &kind, bool isNegated) const;
    Q_INVOKABLE QString folderChooserStart(const QString &value) const;
    Q_INVOKABLE QString chosenFolderValue(const QString &path) const;
};
