/*
 * Answers portal file requests on the bus without showing a dialog. Each call is recorded for the
 * test to inspect and gets a request path at once; the answer follows as a signal on that path
 * from a zero timer, so the thread serving the object needs a running event loop.
 */
#include "support/fake_file_chooser.h"

#include <QDBusMessage>
#include <QTimer>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

} // namespace

// The object is registered before the name, so a caller that sees the name finds the object
// already there.
bool FakeFileChooser::serve()
{
    return m_bus.registerObject(portalPath, this, QDBusConnection::ExportAllSlots) &&
           m_bus.registerService(portalService);
}

void FakeFileChooser::stop()
{
    m_bus.unregisterService(portalService);
    m_bus.unregisterObject(portalPath);
}

QDBusObjectPath FakeFileChooser::OpenFile(const QString &, const QString &title, const QVariantMap &given,
                                          const QDBusMessage &message)
{
    titles.append(title);
    options.append(given);
    // The path follows from the caller's bus name and token, so the caller can subscribe before
    // calling: :1.42 with token t1 ends in request/1_42/t1.
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2")
                             .arg(sender, given.value(QStringLiteral("handle_token")).toString());
    // Delayed until this slot has returned. `responseCode` and `uris` are read when the timer
    // fires, not when the call arrives.
    QTimer::singleShot(0, this, [this, path] {
        QDBusMessage response = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                           QStringLiteral("Response"));
        response << responseCode << QVariantMap{{QStringLiteral("uris"), uris}};
        m_bus.send(response);
    });
    return QDBusObjectPath(path);
}
