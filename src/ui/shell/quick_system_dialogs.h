#pragma once

#include "ui/shell/system_dialogs.h"

class QQmlEngine;

// The dialogs of QtQuick.Dialogs for opening and choosing folders, and Qt's file dialog for saving (see
// askForFileToSave): the platform's own where the desktop theme provides them, Qt's otherwise. Each dialog
// is made for one question and deleted once answered. Each opens where the request says, else in the
// folder of the last answer, else in the home folder.
class QuickSystemDialogs : public SystemDialogs {
    Q_OBJECT

public:
    explicit QuickSystemDialogs(QQmlEngine &engine, QObject *parent = nullptr);

protected:
    QFuture<std::optional<QString>> present(Kind kind, const SystemDialogRequest &request) override;
    // The desktop portal's chooser for several folders; Qt's folder dialog, one folder, without a portal.
    QFuture<std::optional<QStringList>> presentFolders(const SystemDialogRequest &request) override;

private:
    void remember(const QString &chosenPath, Kind kind);

    QQmlEngine &m_engine;
    QString m_lastFolder;
};
