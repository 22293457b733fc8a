#pragma once

#include "ui/shell/system_dialogs.h"

#include <QFuture>
#include <QUrl>

#include <optional>

class QWindow;

// Asks for a file to save with Qt's file dialog in save mode: the desktop's own where its platform theme
// provides one, Qt's otherwise, which takes a new name typed into it. (The dialog of QtQuick.Dialogs in
// Qt 6.4 falls back, without a platform theme, to one that only opens existing files.) It opens in
// `startFolder`, offers `request.proposedName`, adds `request.defaultSuffix` to a name typed without one and
// never asks before replacing: the callers ask. Answers with the standardized path, or nothing when cancelled.
QFuture<std::optional<QString>> askForFileToSave(const SystemDialogRequest &request, const QUrl &startFolder,
                                                 QWindow *over);
