#pragma once

#include "model/organization_rule.h"

// The rule of the background checks: PDFs move into a "PDF" folder beside them, unattended.
inline OrganizationRule pdfToFolderRule()
{
    OrganizationRule rule;
    rule.name = QStringLiteral("pdf → move to PDF");
    rule.conditionKind = RuleConditionKind::fileExtension;
    rule.conditionValue = QStringLiteral("pdf");
    rule.actionKind = RuleActionKind::moveToFolder;
    rule.actionValue = QStringLiteral("PDF");
    rule.allowsBackgroundExecution = true;
    return rule;
}
