#include "ui/shell/undo_toast_values.h"

#include "model/zavik_localizer.h"

UndoToastValues undoToastValues(const ZavikUndoToastState &toast, ZavikLanguage language, bool hasUndoableLogs)
{
    UndoToastValues values;
    values.title = toast.title(language);
    values.closeHelp = ZavikLocalizer::text(ZavikLocalizationKey::close, language);
    switch (toast.kind) {
    case UndoToastKind::undone:
        // The files are back where they were: nothing left to undo here, the history offers the redo.
        values.symbol = QStringLiteral("arrow.uturn.backward");
        values.accessibleName = values.title;
        return values;
    case UndoToastKind::redone:
        // Organised again under the run's snapshot, so the same undo reaches them; without one, the history.
        values.symbol = QStringLiteral("arrow.uturn.forward");
        values.accessibleName = values.title;
        if (toast.snapshotID.isNull()) return values;
        break;
    case UndoToastKind::run:
    case UndoToastKind::emptyFoldersTrashed:
    case UndoToastKind::appLeftoversTrashed:
        values.symbol = toast.executionOrigin == OperationExecutionOrigin::background
                            ? QStringLiteral("bolt.horizontal")
                            : QStringLiteral("checkmark");
        // A run of scripts or permanent deletions did what it did for good: no snapshot line promises a way
        // back that is not there.
        if (!hasUndoableLogs) {
            values.accessibleName = values.title;
            return values;
        }
        values.snapshotLine =
            ZavikLocalizer::phrase(QStringLiteral("已创建可回滚快照 %@"), language,
                                   {toast.snapshotID.toString(QUuid::WithoutBraces).toUpper().left(8)});
        values.accessibleName =
            ZavikLocalizer::phrase(QStringLiteral("%@，%@"), language, {values.title, values.snapshotLine});
        break;
    }
    if (!hasUndoableLogs) return values;
    values.undoText = ZavikLocalizer::phrase(QStringLiteral("撤销"), language);
    values.undoHelp = ZavikLocalizer::phrase(QStringLiteral("撤销本次整理"), language);
    return values;
}

QVariantMap UndoToastValues::toMap() const
{
    return {{QStringLiteral("symbol"), symbol},         {QStringLiteral("title"), title},
            {QStringLiteral("snapshotLine"), snapshotLine}, {QStringLiteral("undoText"), undoText},
            {QStringLiteral("undoHelp"), undoHelp},     {QStringLiteral("closeHelp"), closeHelp},
            {QStringLiteral("accessibleName"), accessibleName}};
}
