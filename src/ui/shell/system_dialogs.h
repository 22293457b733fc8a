#pragma once

#include <QFuture>
#include <QJSValue>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// What a file or folder dialog shows. Empty fields leave the dialog's own default.
struct SystemDialogRequest {
    // The dialog's title (a folder chooser shows its message here).
    QString title;
    // The accept button's label.
    QString acceptLabel;
    // Where the dialog opens.
    QUrl startFolder;
    // File dialogs: filters such as "JSON (*.json)".
    QStringList nameFilters;
    // Saving: appended when the typed name has no suffix.
    QString defaultSuffix;
    // Saving: the file name offered.
    QString proposedName;

    // The request as QML passes it: a map with the field names above (startFolder as URL or path).
    static SystemDialogRequest fromVariantMap(const QVariantMap &map);
};

// Where a dialog opens: the folder the request names, else the last folder the user chose (while it is
// still a folder), else the home folder; never the process's working folder.
QUrl dialogStartFolder(const QUrl &requested, const QString &lastChosen);

// The desktop's file and folder dialogs, asynchronous: each call answers with the chosen local path, or
// nothing when the user cancelled. Views and controllers go through this, so tests answer with a fake.
class SystemDialogs : public QObject {
    Q_OBJECT

public:
    enum class Kind { chooseFolder, openFile, saveFile };
    Q_ENUM(Kind)

    using QObject::QObject;

    QFuture<std::optional<QString>> chooseFolder(const SystemDialogRequest &request)
    {
        return present(Kind::chooseFolder, request);
    }
    QFuture<std::optional<QString>> openFile(const SystemDialogRequest &request)
    {
        return present(Kind::openFile, request);
    }
    QFuture<std::optional<QString>> saveFile(const SystemDialogRequest &request)
    {
        return present(Kind::saveFile, request);
    }
    // Several folders at once where the desktop's chooser allows it, in the order it returns them; else
    // the one folder of `chooseFolder`. Nothing when cancelled.
    QFuture<std::optional<QStringList>> chooseFolders(const SystemDialogRequest &request)
    {
        return presentFolders(request);
    }

    // For QML: `onChosen(path)` runs only when the user accepted; a cancel calls nothing.
    Q_INVOKABLE void chooseFolder(const QVariantMap &request, const QJSValue &onChosen);
    Q_INVOKABLE void openFile(const QVariantMap &request, const QJSValue &onChosen);
    Q_INVOKABLE void saveFile(const QVariantMap &request, const QJSValue &onChosen);

protected:
    virtual QFuture<std::optional<QString>> present(Kind kind, const SystemDialogRequest &request) = 0;
    // By default one folder through `present`.
    virtual QFuture<std::optional<QStringList>> presentFolders(const SystemDialogRequest &request);

private:
    void presentForQml(Kind kind, const QVariantMap &request, const QJSValue &onChosen);
};
