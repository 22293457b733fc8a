#pragma once

#include "model/rule_execution_session.h"
#include "model/zavik_language.h"

#include <QVariantMap>

// What the undo toast shows. The title and the snapshot line stay in Chinese in every language; only the
// button and the tooltips are translated.
struct UndoToastValues {
    QString symbol;
    QString title;
    QString snapshotLine; // "已创建可回滚快照 %@" with the snapshot id's first eight upper-case characters
    QString undoText;
    QString undoHelp;
    QString closeHelp;
    QString accessibleName; // title, a full-width comma, snapshot line

    bool operator==(const UndoToastValues &) const = default;
    QVariantMap toMap() const;
};

UndoToastValues undoToastValues(const ZavikUndoToastState &toast, ZavikLanguage language);
