#pragma once

#include "model/rule_execution_session.h"
#include "model/zavik_language.h"

#include <QVariantMap>

// What the toast shows, in the chosen language. A run's toast names its snapshot and offers the undo; a
// redo's offers the undo again; an undo's only reports. No undo text: no undo button.
struct UndoToastValues {
    QString symbol;
    QString title;
    QString snapshotLine; // a run's: "已创建可回滚快照 %@" with the snapshot id's first eight upper-case characters
    QString undoText;
    QString undoHelp;
    QString closeHelp;
    QString accessibleName; // title, then a full-width comma and the snapshot line when there is one

    bool operator==(const UndoToastValues &) const = default;
    QVariantMap toMap() const;
};

// `hasUndoableLogs`: something recorded under the toast's snapshot can still be undone; without it the toast
// offers no undo and names no snapshot (a run of scripts or permanent deletions did what it did for good).
UndoToastValues undoToastValues(const ZavikUndoToastState &toast, ZavikLanguage language, bool hasUndoableLogs = true);
