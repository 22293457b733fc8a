#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

class QDBusMessage;

// The desktop portal's file chooser as the desktop offers it: OpenFile hands back a request object, and the
// user's answer (`uris`, or a cancel when `responseCode` is not 0) arrives later as that object's Response
// signal. Served on its own connection to the session bus, as the desktop's portal would be.
class FakeFileChooser : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.FileChooser")

public:
    explicit FakeFileChooser(QDBusConnection bus) : m_bus(std::move(bus)) {}

    // Takes the portal's name on the bus; false when another holds it.
    bool serve();
    void stop();

    uint responseCode = 0;
    QStringList uris;
    QStringList titles;
    QList<QVariantMap> options;

public Q_SLOTS:
    QDBusObjectPath OpenFile(const QString &parentWindow, const QString &title, const QVariantMap &given,
                             const QDBusMessage &message);

private:
    QDBusConnection m_bus;
};
