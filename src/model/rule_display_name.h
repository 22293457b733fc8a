#pragma once

#include "model/zavik_language.h"

#include <QString>

// A rule's name as lists show it: trimmed of white space and line breaks, or "未命名规则" in `language` when
// that leaves nothing.
QString ruleDisplayName(const QString &name, ZavikLanguage language);
