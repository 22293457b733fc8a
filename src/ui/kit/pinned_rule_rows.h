#pragma once

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QList>
#include <QVariantList>

// The rules pinned to the menu bar as the quick panel and the sidebar list them, in the rules' order:
// [{id, name, isEnabled}], each name as lists show it. A `limit` of 0 or less lists them all.
QVariantList pinnedRuleRows(const QList<OrganizationRule> &rules, ZavikLanguage language, qsizetype limit = 0);
