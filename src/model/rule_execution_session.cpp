#include "model/rule_execution_session.h"

#include <algorithm>

using namespace zavik;

qint64 RuleExecutionSession::skippedCount() const
{
    return std::ranges::count_if(items, [](const RuleExecutionItem &item) {
        return item.status.kind() == RuleExecutionItemStatus::Kind::skipped;
    });
}

QString RuleExecutionSession::actionNameFor(const OrganizationRule &rule)
{
    QString name = rawValue(rule.actionKind);
    if (!rule.actionSteps.isEmpty()) name += QStringLiteral(" + ") + QString::number(rule.actionSteps.size());
    return name;
}

QString ZavikUndoToastState::title() const
{
    const QString lead = executionOrigin == OperationExecutionOrigin::background ? QStringLiteral("后台已整理 ")
                                                                                 : QStringLiteral("已整理 ");
    return lead + QString::number(fileCount) + QStringLiteral(" 个文件");
}
