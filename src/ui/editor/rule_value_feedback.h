#pragma once

// What the editor's value inputs tell the user about a value as it is typed: why a row's value cannot be
// used, and how a category condition's entries read.

#include "model/rule_kinds.h"
#include "model/zavik_language.h"

#include <QString>
#include <QStringList>

// The reason, in `language`, that the engine cannot use this value as written; empty when it can.
QString conditionValueReason(RuleConditionKind kind, const QString &value, ZavikLanguage language);
QString actionValueReason(RuleActionKind kind, const QString &value, ZavikLanguage language);

// A category condition's entries as the user reads and types them: a stored name shows in `language`, and
// a name typed in `language` (or stored form) is stored as the category's stored name. Other kinds' and
// unknown names stay as written.
QString conditionEntryLabel(RuleConditionKind kind, const QString &entry, ZavikLanguage language);
QStringList storedConditionEntries(RuleConditionKind kind, const QStringList &entries, ZavikLanguage language);
// A condition's whole value as the user reads it: a category condition's entries by their names, joined as
// the editor joins them; a size or day number with the language's decimal separator; any other value as
// stored.
QString displayedConditionValue(RuleConditionKind kind, const QString &value, ZavikLanguage language);
// What a size or day field stores for the text typed in `language`: a number with a decimal comma gets the
// engine's point; anything else, and any other kind's value, stays as typed.
QString storedConditionValue(RuleConditionKind kind, const QString &typed, ZavikLanguage language);
