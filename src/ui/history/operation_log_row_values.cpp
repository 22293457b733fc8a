#include "ui/history/operation_log_row_values.h"

#include "model/rule_display_name.h"
#include "model/single_line_text.h"
#include "model/zavik_localizer.h"

#include <QLocale>

namespace {

QString filePath(const QUrl &url)
{
    return url.isLocalFile() ? url.toLocalFile() : url.path();
}

std::pair<QString, QString> statusSymbol(const OperationLog &log)
{
    switch (log.outcome) {
    case OperationLogOutcome::skipped:
        return {QStringLiteral("minus.circle"), QStringLiteral("zavikSecondaryText")};
    case OperationLogOutcome::interrupted:
        return {QStringLiteral("pause.circle"), QStringLiteral("zavikSecondaryText")};
    case OperationLogOutcome::failed:
        return {QStringLiteral("exclamationmark.triangle"), QStringLiteral("zavikDanger")};
    case OperationLogOutcome::completed:
        break;
    }
    if (log.canUndo) return {QStringLiteral("arrow.uturn.backward"), QStringLiteral("zavikAccent")};
    if (log.canRedo) return {QStringLiteral("arrow.uturn.forward"), QStringLiteral("zavikAccent")};
    if (log.isUndone()) return {QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("zavikSubtleText")};
    return {QStringLiteral("lock"), QStringLiteral("zavikSubtleText")};
}

QString statusColor(const OperationLog &log)
{
    switch (log.outcome) {
    case OperationLogOutcome::skipped:
    case OperationLogOutcome::interrupted:
        return QStringLiteral("zavikSecondaryText");
    case OperationLogOutcome::failed:
        return QStringLiteral("zavikDanger");
    case OperationLogOutcome::completed:
        break;
    }
    return log.canUndo || log.canRedo ? QStringLiteral("zavikAccentText") : QStringLiteral("zavikSubtleText");
}

bool isCompletedTrashMove(const OperationLog &log)
{
    return log.actionKind == RuleActionKind::moveToTrash && log.outcome == OperationLogOutcome::completed;
}

// What the row names: for an item deleted from the Trash, where the user knew it; for one moved to the Trash
// (or that never got there), the place it left, which the user knows it by, not the name the Trash gave it;
// for an undone operation, where its item is now (the undo put it back at the source, or further back with
// the pipeline's earlier steps); for an interrupted one, where it still is; else where the item went.
QString shownPath(const OperationLog &log, const std::optional<QUrl> &undoneLocation)
{
    if (log.isAutomaticTrashDeletion() && log.actionValue && !log.actionValue->isEmpty()) return *log.actionValue;
    if (log.isUndone() && undoneLocation) return filePath(*undoneLocation);
    // An interrupted operation never began: its item is still where it was.
    if (log.actionKind == RuleActionKind::moveToTrash || log.isUndone() ||
        log.outcome == OperationLogOutcome::interrupted)
        return filePath(log.sourceURL);
    return filePath(log.destinationURL);
}

} // namespace

std::optional<QString> executionRuleName(const OperationLog &log, const QList<OrganizationRule> &rules,
                                         ZavikLanguage language)
{
    if (log.ruleName && !log.ruleName->trimmed().isEmpty()) return log.ruleName->trimmed();
    if (!log.ruleID) return std::nullopt;
    for (const OrganizationRule &rule : rules) {
        if (rule.id != *log.ruleID) continue;
        return ruleDisplayName(rule.name, language);
    }
    return std::nullopt;
}

QString metadataText(const OperationLog &log, const QList<OrganizationRule> &rules, ZavikLanguage language)
{
    QStringList parts;
    if (log.errorMessage && !log.errorMessage->isEmpty()) parts.append(*log.errorMessage);
    if (log.isAutomaticTrashDeletion())
        parts.append(ZavikLocalizer::phrase(log.outcome == OperationLogOutcome::completed
                                                ? QStringLiteral("已从废纸篓永久删除")
                                                : QStringLiteral("废纸篓清理"),
                                            language));
    else if (isCompletedTrashMove(log))
        parts.append(ZavikLocalizer::phrase(
            log.isFolder ? QStringLiteral("文件夹已移到废纸篓") : QStringLiteral("已移到废纸篓"), language));
    if (log.snapshotID) {
        const QString shortID = log.snapshotID->toString(QUuid::WithoutBraces).left(8).toUpper();
        parts.append(ZavikLocalizer::phrase(QStringLiteral("快照 %@"), language, {shortID}));
    }
    if (log.executionOrigin == OperationExecutionOrigin::background)
        parts.append(ZavikLocalizer::phrase(QStringLiteral("后台自动执行"), language));
    if (const auto rule = executionRuleName(log, rules, language))
        parts.append(ZavikLocalizer::phrase(QStringLiteral("规则：%@"), language, {*rule}));
    if (const auto &script = log.automationMetadata) {
        const QString status = script->timedOut
                                   ? ZavikLocalizer::phrase(QStringLiteral("脚本超时"), language)
                                   : ZavikLocalizer::phrase(QStringLiteral("退出码 %d"), language, {script->terminationStatus});
        // The runner's name is stored as its source phrase and read in the user's language. The duration
        // reads the same in every language: two decimals and a full stop.
        const QString runner = ZavikLocalizer::phrase(script->displayName, language);
        parts.append(QStringList{runner, status, QString::asprintf("%.2fs", script->duration)}.join(u" · "));
        if (!script->outputPreview.isEmpty()) parts.append(script->outputPreview);
    }
    return parts.join(QStringLiteral(" · "));
}

OperationLogRowValues operationLogRowValues(const OperationLog &log, const QList<OrganizationRule> &rules,
                                            ZavikLanguage language, const std::optional<QUrl> &undoneLocation)
{
    const auto [symbol, symbolColor] = statusSymbol(log);
    const QLocale locale(localeIdentifier(language));
    const QDateTime local = log.createdAt.toLocalTime();
    return {symbol,
            symbolColor,
            log.statusTitle(language),
            statusColor(log),
            zavik::singleLineText(shownPath(log, undoneLocation)),
            metadataText(log, rules, language),
            log.outcome == OperationLogOutcome::failed ? QStringLiteral("zavikDanger") : QStringLiteral("zavikAccentText"),
            locale.toString(local.time(), QLocale::ShortFormat),
            locale.toString(local.date(), QLocale::ShortFormat)};
}
