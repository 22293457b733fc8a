#pragma once

#include "model/organization_rule.h"

#include <QCoreApplication>
#include <QStringList>

// A plain rule: PDF files into Documents/PDF.
inline OrganizationRule pdfRule(const QString &name, RuleActionKind action = RuleActionKind::moveToFolder,
                                const QString &value = QStringLiteral("Documents/PDF"))
{
    OrganizationRule made;
    made.name = name;
    made.conditionValue = QStringLiteral("pdf");
    made.actionKind = action;
    made.actionValue = value;
    return made;
}

inline QStringList ruleNames(const QList<OrganizationRule> &rules)
{
    QStringList result;
    for (const OrganizationRule &each : rules)
        result.append(each.name);
    return result;
}

// Lets answers and results that arrive as queued calls land.
inline void letContinuationsRun()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}
