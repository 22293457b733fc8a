#include "model/rule_execution_session.h"

#include "model/zavik_localizer.h"

#include <algorithm>

using namespace zavik;

namespace {

const QString stepsJoiner = QStringLiteral(" + ");

} // namespace

qint64 RuleExecutionSession::skippedCount() const
{
    return std::ranges::count_if(items, [](const RuleExecutionItem &item) {
        return item.status.kind() == RuleExecutionItemStatus::Kind::skipped;
    });
}

QString RuleExecutionSession::actionNameFor(const OrganizationRule &rule)
{
    QString name = rawValue(rule.actionKind);
    if (!rule.actionSteps.isEmpty()) name += stepsJoiner + QString::number(rule.actionSteps.size());
    return name;
}

QString RuleExecutionSession::actionNameIn(const QString &actionName, ZavikLanguage language)
{
    // The kind's raw value is the phrase; the count of further steps reads the same in every language.
    const qsizetype joint = actionName.lastIndexOf(stepsJoiner);
    bool isCount = false;
    if (joint > 0) actionName.mid(joint + stepsJoiner.size()).toUInt(&isCount);
    if (!isCount) return ZavikLocalizer::phrase(actionName, language);
    return ZavikLocalizer::phrase(actionName.left(joint), language) + actionName.mid(joint);
}

QString undoRedoPhrase(bool isRedo, qint64 count, qint64 folders)
{
    if (folders <= 0) return isRedo ? QStringLiteral("已重做 %d 个文件") : QStringLiteral("已撤销 %d 个文件");
    if (folders >= count) return isRedo ? QStringLiteral("已重做 %d 个文件夹") : QStringLiteral("已撤销 %d 个文件夹");
    return isRedo ? QStringLiteral("已重做 %d 个项目") : QStringLiteral("已撤销 %d 个项目");
}

namespace {

QString titlePhrase(const ZavikUndoToastState &toast)
{
    switch (toast.kind) {
    case UndoToastKind::undone:
    case UndoToastKind::redone:
        return undoRedoPhrase(toast.kind == UndoToastKind::redone, toast.fileCount, toast.folderCount);
    case UndoToastKind::emptyFoldersTrashed:
        return QString::fromUtf16(emptyFoldersTrashedPhrase);
    case UndoToastKind::appLeftoversTrashed:
        return QString::fromUtf16(appLeftoversTrashedPhrase);
    case UndoToastKind::run:
        break;
    }
    return toast.executionOrigin == OperationExecutionOrigin::background ? QStringLiteral("后台已整理 %d 个文件")
                                                                         : QStringLiteral("已整理 %d 个文件");
}

} // namespace

QString ZavikUndoToastState::title(ZavikLanguage language) const
{
    return ZavikLocalizer::phrase(titlePhrase(*this), language, {fileCount});
}
