#pragma once

#include "ui/shell/system_dialogs.h"

#include <QDBusConnection>
#include <QFuture>
#include <QStringList>

#include <functional>
#include <optional>

// The desktop portal's file chooser, asked for folders only and several at once (Qt's own folder dialog
// returns one). The request's title is shown as the chooser's title and its accept label on the confirm
// button. When no portal answers on the session bus, the fallback is asked instead.
class PortalFolderChooser {
public:
    // What the portal said: the chosen folders, a cancel, or that there is no portal to ask.
    struct Answer {
        enum class Kind { chosen, cancelled, unavailable };
        Kind kind = Kind::unavailable;
        QStringList paths;
    };
    using Fallback = std::function<QFuture<std::optional<QStringList>>(const SystemDialogRequest &)>;

    explicit PortalFolderChooser(QDBusConnection bus = QDBusConnection::sessionBus()) : m_bus(std::move(bus)) {}

    // Answers on the thread of the bus connection's events (the GUI thread).
    QFuture<Answer> ask(const SystemDialogRequest &request) const;
    // The portal's answer, or the fallback's when there is no portal; nothing when cancelled.
    QFuture<std::optional<QStringList>> choose(const SystemDialogRequest &request, Fallback fallback) const;

private:
    QDBusConnection m_bus;
};
