#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <expected>
#include <functional>
#include <optional>

// Why the shared items could not be handed to Zavik.
enum class ShareError {
    unsafeDirectory,  // the per-user runtime folder is not ours alone
    tooLarge,         // the command is larger than the running Zavik takes in one request
    openerNotStarted, // xdg-open could not be started
    zavikNotStarted,  // there is no `zavik` to start
    noAnswer,         // Zavik did not take the command within the wait
};

// What a file manager hands `zavik-share` becomes one command URL for Zavik: the running instance gets
// it over its channel; with none running the URL is opened, which starts Zavik with it; a URL too long
// for one program argument goes over the channel to a Zavik started without arguments.
class ShareRequestHandler {
public:
    using Opener = std::function<bool(const QString &url)>; // starts the URL's opener; false when it cannot
    using Launcher = std::function<bool()>;                 // starts Zavik; false when it cannot

    struct Environment {
        QString workingDirectory; // relative names are read against it
        QString runtimeDirectory; // where the instance channel lives
        QString startupToken;
        Opener open;
        Launcher startZavik;
        // A running instance answers at once; a started one first loads its state.
        std::chrono::milliseconds runningInstanceWait{5000};
        std::chrono::milliseconds startingInstanceWait{30000};
        // Whether a path names something that is there (a link, only when its target is).
        std::function<bool(const QString &path)> exists = itemExists;
    };

    static bool itemExists(const QString &path);

    // The longest single argument a program may be started with, its closing NUL included
    // (MAX_ARG_STRLEN).
    static constexpr qsizetype maximumArgumentBytes = 128 * 1024;

    explicit ShareRequestHandler(Environment environment);

    // The file an argument names: a local file URI or a path; none for anything else.
    static std::optional<QUrl> url(const QString &argument, const QString &workingDirectory);
    // "zavik://finder/organize?path=…&path=…" for the files in order, or "zavik://open" for none.
    static QString commandURL(const QList<QUrl> &urls);

    // Every argument is an item, in order; one that names nothing on disk is not passed on.
    std::expected<void, ShareError> beginRequest(const QStringList &arguments) const;
    std::expected<void, ShareError> openZavik(const QList<QUrl> &urls) const;

    // The one line the program prints for an error, in the system's language.
    QString errorText(ShareError error) const;

private:
    Environment m_environment;
};
