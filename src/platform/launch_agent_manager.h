#pragma once

#include "platform/platform_error.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <expected>
#include <functional>
#include <memory>
#include <optional>

namespace zavik {

// Labels known to have no agent: once removed or found absent, a label is not asked about again while the
// process runs. One set is shared by every manager unless a test hands in its own.
class AbsentLabelCache {
public:
    static std::shared_ptr<AbsentLabelCache> shared();

    bool contains(const QString &label) const;
    void insert(const QString &label);

private:
    mutable QMutex m_mutex;
    QSet<QString> m_labels;
};

// Finds and removes the legacy keep-alive agent, a systemd user service named by its label; the program
// never installs one. Commands go to `systemctl --user` as argument lists made from the fixed labels.
class LaunchAgentManager {
public:
    struct LaunchAgentError {
        QString message;
        QString localizedDescription() const { return message; }
    };
    // Runs `systemctl` with the arguments: its standard output, or why it failed.
    using CommandRunner = std::function<std::expected<QString, LaunchAgentError>(const QStringList &arguments)>;

    struct Status {
        bool isInstalled = false;
        bool isLoaded = false;
        std::optional<QString> executablePath;
        std::optional<QString> expectedExecutablePath;
        QString agentPath;
        QStringList legacyAgentPaths;

        bool operator==(const Status &) const = default;

        // Source phrases; the store translates them.
        QString statusText() const;
        QString detailText() const;
        bool needsRepair() const;
    };

    struct Surroundings {
        QString unitDirectory;          // where the user's unit files live
        QString expectedExecutablePath; // the running program
        CommandRunner run;
        std::shared_ptr<AbsentLabelCache> absentLabels = AbsentLabelCache::shared();

        // `$XDG_CONFIG_HOME/systemd/user`, this executable and the real `systemctl`.
        static Surroundings current();
    };

    static inline const QString agentLabel = QStringLiteral("cc.vessam.zavik.keepalive");
    static inline const QStringList legacyLabels{QStringLiteral("us.trabel.zavik.keepalive")};
    static constexpr std::chrono::milliseconds commandTimeLimit{5'000};

    explicit LaunchAgentManager(Surroundings surroundings);

    // Removes the legacy agents and the current one; only a unit file that cannot be deleted fails it.
    std::expected<void, PlatformError> uninstall() const;
    Status statusForCurrentApp() const;

    // The real command runner: `systemctl` (found on the path) within the time limit, its standard error
    // as the message of a failure.
    static CommandRunner systemctl(std::chrono::milliseconds timeLimit = commandTimeLimit,
                                   std::function<std::chrono::steady_clock::time_point()> clock = {});
    // The same for any program; tests point it at scripts.
    static CommandRunner commandRunner(QString program, std::chrono::milliseconds timeLimit = commandTimeLimit,
                                       std::function<std::chrono::steady_clock::time_point()> clock = {});
    // The program a unit's `ExecStart=` starts, with its prefixes dropped; none when there is none.
    static std::optional<QString> programOfExecStart(const QString &value);

private:
    QString agentPath(const QString &label) const;
    static QString unitName(const QString &label);
    bool isLoaded(const QString &label) const;
    std::optional<QString> installedExecutablePath() const;
    QStringList legacyAgentPaths() const;
    std::expected<void, PlatformError> removeAgent(const QString &label) const;

    Surroundings m_surroundings;
};

} // namespace zavik
