/*
 * Turns what QML or C++ asks of a file or folder dialog into a request and brings the answer back.
 * The QML methods go through presentForQml(), which builds the request from a map, calls the
 * virtual present() and runs the script callback once the future finishes, while C++ callers get
 * the future itself.
 */
#include "ui/shell/system_dialogs.h"

#include <QDir>
#include <QFileInfo>

SystemDialogRequest SystemDialogRequest::fromVariantMap(const QVariantMap &map)
{
    SystemDialogRequest request;
    // A missing key gives an invalid QVariant, which converts to an empty string or list, so a map
    // may name only the fields it needs.
    request.title = map.value(QStringLiteral("title")).toString();
    request.acceptLabel = map.value(QStringLiteral("acceptLabel")).toString();
    const QVariant start = map.value(QStringLiteral("startFolder"));
    // Only a place on disk: a relative or remote value leaves the dialog where it would open anyway.
    const QUrl startURL = start.metaType().id() == QMetaType::QUrl ? start.toUrl() : QUrl();
    if (startURL.isLocalFile())
        request.startFolder = startURL;
    else if (const QString path = start.toString(); path.startsWith(u'/'))
        request.startFolder = QUrl::fromLocalFile(path);
    else if (const QUrl parsed(path); parsed.isLocalFile())
        request.startFolder = parsed;
    request.nameFilters = map.value(QStringLiteral("nameFilters")).toStringList();
    request.defaultSuffix = map.value(QStringLiteral("defaultSuffix")).toString();
    request.proposedName = map.value(QStringLiteral("proposedName")).toString();
    return request;
}

QUrl dialogStartFolder(const QUrl &requested, const QString &lastChosen)
{
    // The requested folder is returned without a look at the disk; only the remembered one must
    // still exist.
    if (requested.isLocalFile()) return requested;
    if (!lastChosen.isEmpty() && QFileInfo(lastChosen).isDir()) return QUrl::fromLocalFile(lastChosen);
    return QUrl::fromLocalFile(QDir::homePath());
}

void SystemDialogs::chooseFolder(const QVariantMap &request, const QJSValue &onChosen)
{
    presentForQml(Kind::chooseFolder, request, onChosen);
}

void SystemDialogs::openFile(const QVariantMap &request, const QJSValue &onChosen)
{
    presentForQml(Kind::openFile, request, onChosen);
}

void SystemDialogs::saveFile(const QVariantMap &request, const QJSValue &onChosen)
{
    presentForQml(Kind::saveFile, request, onChosen);
}

void SystemDialogs::presentForQml(Kind kind, const QVariantMap &request, const QJSValue &onChosen)
{
    // The callback lives in the caller's engine; the context keeps it from running after this object is gone.
    present(kind, SystemDialogRequest::fromVariantMap(request))
        .then(this, [onChosen](const std::optional<QString> &path) {
            if (path && onChosen.isCallable()) QJSValue(onChosen).call({QJSValue(*path)});
        });
}

QFuture<std::optional<QStringList>> SystemDialogs::presentFolders(const SystemDialogRequest &request)
{
    // Sync runs the wrapper where the future finishes, with no context object, as it uses nothing
    // of this one. A cancel stays nullopt and does not become an empty list.
    return present(Kind::chooseFolder, request).then(QtFuture::Launch::Sync, [](const std::optional<QString> &path) {
        return path ? std::optional(QStringList{*path}) : std::nullopt;
    });
}
