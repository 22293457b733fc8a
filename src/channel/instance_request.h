#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What a second `zavik` process hands to the running one: a URL, an action by name, or a plain reopen,
// with the launcher's activation token so that the running one may raise a window.
struct InstanceRequest {
    enum class Kind { url, action, reopen };

    Kind kind = Kind::reopen;
    QString value; // the URL or the action's name; empty for a reopen
    QString startupToken;

    bool operator==(const InstanceRequest &) const = default;

    QByteArray encoded() const;
    // None for anything but a well-formed request; the sender is another process and may be anything.
    static std::optional<InstanceRequest> decoded(const QByteArray &bytes);
    // The activation token the launcher handed this process, if any.
    static QString launcherStartupToken();
};
