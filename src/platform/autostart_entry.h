#pragma once

#include "platform/platform_error.h"

#include <QString>

#include <expected>
#include <optional>

namespace zavik {

// Where the login item stands. "Requires approval" has no counterpart here: an autostart entry takes
// effect as soon as it is written.
enum class LoginItemState { notRegistered, enabled, requiresApproval, notFound, unknown };

// The login item as a freedesktop autostart entry. Registered means the entry is there, not hidden and
// starts this program; turning it off writes a hidden entry, which also masks a system-wide one of the
// same name.
class AutostartEntry {
public:
    // `executablePath` empty: this build knows no program to start.
    AutostartEntry(QString entryPath, QString executablePath);
    // `$XDG_CONFIG_HOME/autostart/zavik.desktop`, starting `$APPIMAGE` when set, else this executable.
    static AutostartEntry forCurrentUser();

    const QString &entryPath() const { return m_entryPath; }
    const QString &executablePath() const { return m_executablePath; }

    LoginItemState state() const;
    // Whether the entry starts the program as registering writes it now: an entry of an earlier version (one
    // that starts the program without `--login`) is enabled yet not current.
    bool isCurrent() const;
    std::expected<void, PlatformError> registerItem() const;
    std::expected<void, PlatformError> unregisterItem() const;

    // The program a login should start: `$APPIMAGE` when set (an AppImage runs from a mount that is gone
    // at the next login), else this executable; empty before the application object exists.
    static QString currentExecutablePath();

    // A program path as the `Exec` key holds it: quoted where the format asks, `%` doubled, escaped.
    static QString execValue(const QString &program);
    // The program an `Exec` value starts (its first argument), or none when the value names none.
    static std::optional<QString> programOf(const QString &execValue);

    // The argument the entry starts the program with, so that a login start stays quiet.
    static constexpr char16_t loginArgument[] = u"--login";

private:
    QString contents(bool hidden) const;
    QString loginExecValue() const;
    std::expected<void, PlatformError> write(bool hidden) const;

    QString m_entryPath;
    QString m_executablePath;
};

} // namespace zavik
