#pragma once

// The source phrase shown in an empty condition or action value; callers translate it.

#include "model/rule_kinds.h"

#include <QString>

QString conditionPlaceholder(RuleConditionKind kind);
QString actionPlaceholder(RuleActionKind kind);
