#pragma once

// The ready-made rules of the new-rule menu, their texts in the given language. Data only.

#include "model/organization_rule.h"
#include "model/zavik_language.h"

#include <QList>
#include <QString>

struct RuleTemplate {
    QString title; // also the rule's name
    QString subtitle;
    QString systemImage;
    OrganizationRule rule;

    // Nine templates in menu order; every call makes fresh rule, condition, group and step ids.
    static QList<RuleTemplate> defaults(ZavikLanguage language);
};
