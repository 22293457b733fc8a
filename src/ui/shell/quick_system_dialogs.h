#pragma once

#include "ui/shell/system_dialogs.h"

class QQmlEngine;

// The dialogs of QtQuick.Dialogs: the platform's own where the desktop theme provides them, Qt's otherwise.
// Each dialog is made for one question and deleted once answered.
class QuickSystemDialogs : public SystemDialogs {
    Q_OBJECT

public:
    explicit QuickSystemDialogs(QQmlEngine &engine, QObject *parent = nullptr);

protected:
    QFuture<std::optional<QString>> present(Kind kind, const SystemDialogRequest &request) override;
    // The desktop portal's chooser for several folders; Qt's folder dialog, one folder, without a portal.
    QFuture<std::optional<QStringList>> presentFolders(const SystemDialogRequest &request) override;

private:
    QQmlEngine &m_engine;
};
