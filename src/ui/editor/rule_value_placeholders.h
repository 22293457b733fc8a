#pragma once

// The source phrase shown in an empty condition or action value; callers translate it.

#include "model/observable_cases.h"
#include "model/rule_kinds.h"

#include <QString>
#include <QStringList>

QString conditionPlaceholder(RuleConditionKind kind);
QString actionPlaceholder(RuleActionKind kind);
QString exclusionPlaceholder(ExclusionKind kind);
// Names and extensions are lists of values (chips); a folder is one path (a field).
bool exclusionHoldsList(ExclusionKind kind);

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
    // A kind that takes no value shows a note in place of its field; a value left there from another kind
    // can be cleared from the row.
    Q_INVOKABLE bool actionTakesValue(const QString &kind) const;
    Q_INVOKABLE bool holdsUnusedActionValue(const QString &kind, const QString &value) const;
    // The kind menus' items: every kind's raw value, in declaration order.
    Q_INVOKABLE QStringList conditionKinds() const;
    Q_INVOKABLE QStringList actionKinds() const;
    // The relation menu's words for a condition kind, untranslated.
    Q_INVOKABLE QString relationWord(const QString &kind, bool isNegated) const;
    Q_INVOKABLE QString folderChooserStart(const QString &value) const;
    Q_INVOKABLE QString chosenFolderValue(const QString &path) const;
    // The exclusion row's kind segments, every kind's raw value in declaration order, and what its value
    // input shows for a kind; an unknown kind reads as the first, extensions.
    Q_INVOKABLE QStringList exclusionKinds() const;
    Q_INVOKABLE bool exclusionHoldsList(const QString &kind) const;
    Q_INVOKABLE QString exclusionPlaceholder(const QString &kind) const;
    // A condition of this kind shows the source-application suggestions under its line.
    Q_INVOKABLE bool offersSourceApplications(const QString &kind) const;
    // A number field's text as `language` writes it, and what the field's typed text stores (a decimal
    // comma becomes the engine's point); other kinds' values pass unchanged.
    Q_INVOKABLE QString shownConditionValue(const QString &kind, const QString &value,
                                            ZavikCases::ZavikLanguage language) const;
    Q_INVOKABLE QString storedConditionValue(const QString &kind, const QString &typed,
                                             ZavikCases::ZavikLanguage language) const;
    // Why the engine cannot use the row's value as written, in `language`; empty when it can.
    Q_INVOKABLE QString conditionProblem(const QString &kind, const QString &value,
                                         ZavikCases::ZavikLanguage language) const;
    Q_INVOKABLE QString actionProblem(const QString &kind, const QString &value,
                                      ZavikCases::ZavikLanguage language) const;
};
