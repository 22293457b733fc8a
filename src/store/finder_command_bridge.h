#pragma once

#include "model/observable_cases.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// Turns one `zavik:` URL from another program into a command, or into nothing when it is none. Pure: it
// touches no file and may run on any thread.
struct FinderCommandBridge {
    enum class Action { open, scan, organize, monitor };

    struct Command {
        Action action = Action::open;
        QList<QUrl> urls; // standardized absolute file URLs, in query order, duplicates kept
        std::optional<AppSection> section;
        bool operator==(const Command &) const = default;
    };

    // The text is taken as written: host and action names keep their letter case, which a parsed QUrl
    // would not (it lowers the host).
    static std::optional<Command> command(const QString &urlText);
    static std::optional<Command> command(const QUrl &url);

    static QString actionName(Action action);
};
