/*
 * Asks the desktop's file manager over the session bus to show an item, and opens the parent
 * folder instead when there is no bus or the call fails. The call is asynchronous, so that second
 * fallback runs later, on an error reply or a timeout.
 */
#include "ui/cleanup/file_manager_reveal.h"

#include "model/path_components.h"
#include "model/standardized_path.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>

namespace zavik {

namespace {

constexpr int showItemsTimeoutMilliseconds = 5000;

void openHoldingFolder(const QUrl &item)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(parentPath(urlPath(item))));
}

} // namespace

void revealInFileManager(const QUrl &item)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openHoldingFolder(item);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // ShowItems takes URIs, not paths, hence the full encoding: a space is sent as %20.
    call << QStringList{item.toString(QUrl::FullyEncoded)} << QString();
    // The watcher has no parent, so its handler must delete it.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, showItemsTimeoutMilliseconds));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [item](QDBusPendingCallWatcher *finished) {
        if (finished->isError()) openHoldingFolder(item);
        finished->deleteLater();
    });
}

} // namespace zavik
