#include "model/rule_execution_session.h"

#include "model/zavik_localizer.h"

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

QString ZavikUndoToastState::title(ZavikLanguage language) const
{
    const QString phrase = kind == UndoToastKind::undone   ? QStringLiteral("已撤销 %d 个文件")
                           : kind == UndoToastKind::redone ? QStringLiteral("已重做 %d 个文件")
                           : executionOrigin == OperationExecutionOrigin::background
                               ? QStringLiteral("后台已整理 %d 个文件")
                               : QStringLiteral("已整理 %d 个文件");
    return ZavikLocalizer::phrase(phrase, language, {fileCount});
}
