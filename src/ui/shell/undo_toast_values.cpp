#include "ui/shell/undo_toast_values.h"

#include "model/zavik_localizer.h"

UndoToastValues undoToastValues(const ZavikUndoToastState &toast, ZavikLanguage language)
{
    const bool background = toast.executionOrigin == OperationExecutionOrigin::background;
    UndoToastValues values;
    values.symbol = background ? QStringLiteral("bolt.horizontal") : QStringLiteral("checkmark");
    values.title =
        ZavikLocalizer::phrase(background ? QStringLiteral("后台已整理 %d 个文件") : QStringLiteral("已整理 %d 个文件"),
                               language, {toast.fileCount});
    values.snapshotLine = ZavikLocalizer::phrase(QStringLiteral("已创建可回滚快照 %@"), language,
                                                 {toast.snapshotID.toString(QUuid::WithoutBraces).toUpper().left(8)});
    values.undoText = ZavikLocalizer::phrase(QStringLiteral("撤销"), language);
    values.undoHelp = ZavikLocalizer::phrase(QStringLiteral("撤销本次整理"), language);
    values.closeHelp = ZavikLocalizer::text(ZavikLocalizationKey::close, language);
    values.accessibleName =
        ZavikLocalizer::phrase(QStringLiteral("%@，%@"), language, {values.title, values.snapshotLine});
    return values;
}

QVariantMap UndoToastValues::toMap() const
{
    return {{QStringLiteral("symbol"), symbol},         {QStringLiteral("title"), title},
            {QStringLiteral("snapshotLine"), snapshotLine}, {QStringLiteral("undoText"), undoText},
            {QStringLiteral("undoHelp"), undoHelp},     {QStringLiteral("closeHelp"), closeHelp},
            {QStringLiteral("accessibleName"), accessibleName}};
}
