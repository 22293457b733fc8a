#include "platform/launch_agent_manager.h"

#include "model/zavik_localizer.h"
#include "platform/autostart_entry.h"
#include "platform/key_file_group.h"
#include "platform/tool_runner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <cerrno>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace zavik {

namespace {

constexpr qint64 maximumCommandOutputBytes = 64'000;

bool fileExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

std::shared_ptr<AbsentLabelCache> AbsentLabelCache::shared()
{
    static const auto cache = std::make_shared<AbsentLabelCache>();
    return cache;
}

bool AbsentLabelCache::contains(const QString &label) const
{
    const QMutexLocker lock(&m_mutex);
    return m_labels.contains(label);
}

void AbsentLabelCache::insert(const QString &label)
{
    const QMutexLocker lock(&m_mutex);
    m_labels.insert(label);
}

QString LaunchAgentManager::Status::statusText() const
{
    if (!isInstalled) return u"未启用"_s;
    if (needsRepair()) return u"需修复"_s;
    return u"已启用"_s;
}

QString LaunchAgentManager::Status::detailText() const
{
    if (!isInstalled) return u"未安装 LaunchAgent。"_s;
    if (!legacyAgentPaths.isEmpty()) return u"LaunchAgent 使用旧的 Zavik 标识，需要迁移。"_s;
    if (executablePath != expectedExecutablePath) return u"LaunchAgent 指向旧的 Zavik 路径，需要重新安装。"_s;
    if (isLoaded) return u"LaunchAgent 已加载，Dock 退出后会自动拉起后台入口。"_s;
    return u"LaunchAgent 已写入，但当前未加载，需要重新安装。"_s;
}

bool LaunchAgentManager::Status::needsRepair() const
{
    if (!isInstalled) return false;
    return !legacyAgentPaths.isEmpty() || executablePath != expectedExecutablePath || !isLoaded;
}

LaunchAgentManager::Surroundings LaunchAgentManager::Surroundings::current()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return {QDir(configHome).filePath(u"systemd/user"_s), AutostartEntry::currentExecutablePath(), systemctl()};
}

LaunchAgentManager::LaunchAgentManager(Surroundings surroundings) : m_surroundings(std::move(surroundings))
{
    if (!m_surroundings.absentLabels) m_surroundings.absentLabels = AbsentLabelCache::shared();
}

QString LaunchAgentManager::unitName(const QString &label)
{
    return label + u".service"_s;
}

QString LaunchAgentManager::agentPath(const QString &label) const
{
    return QDir(m_surroundings.unitDirectory).filePath(unitName(label));
}

bool LaunchAgentManager::isLoaded(const QString &label) const
{
    return m_surroundings.run({u"--user"_s, u"is-active"_s, u"--quiet"_s, unitName(label)}).has_value();
}

std::expected<void, PlatformError> LaunchAgentManager::removeAgent(const QString &label) const
{
    const QString path = agentPath(label);
    const bool present = fileExists(path);
    if (!present && m_surroundings.absentLabels->contains(label)) return {};
    // Each command may fail (no user manager, the unit long gone); only the file decides the outcome.
    (void)m_surroundings.run({u"--user"_s, u"disable"_s, unitName(label)});
    (void)m_surroundings.run({u"--user"_s, u"stop"_s, unitName(label)});
    if (present && ::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT)
        return std::unexpected(PlatformError::fromErrno(errno, PlatformOperation::remove, path));
    (void)m_surroundings.run({u"--user"_s, u"daemon-reload"_s});
    m_surroundings.absentLabels->insert(label);
    return {};
}

std::expected<void, PlatformError> LaunchAgentManager::uninstall() const
{
    for (const QString &label : legacyLabels)
        (void)removeAgent(label);
    return removeAgent(agentLabel);
}

LaunchAgentManager::Status LaunchAgentManager::statusForCurrentApp() const
{
    Status status;
    status.agentPath = agentPath(agentLabel);
    status.isInstalled = fileExists(status.agentPath);
    status.isLoaded = isLoaded(agentLabel);
    status.executablePath = installedExecutablePath();
    if (!m_surroundings.expectedExecutablePath.isEmpty())
        status.expectedExecutablePath = m_surroundings.expectedExecutablePath;
    status.legacyAgentPaths = legacyAgentPaths();
    return status;
}

std::optional<QString> LaunchAgentManager::installedExecutablePath() const
{
    QFile file(agentPath(agentLabel));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return programOfExecStart(keyFileGroup(file.readAll(), u"Service").value(u"ExecStart"_s));
}

QStringList LaunchAgentManager::legacyAgentPaths() const
{
    QStringList paths;
    for (const QString &label : legacyLabels) {
        const QString path = agentPath(label);
        if (fileExists(path)) {
            paths.append(path);
        } else if (!m_surroundings.absentLabels->contains(label)) {
            // A unit still running after its file went is reported too: it needs removing all the same.
            if (isLoaded(label))
                paths.append(path);
            else
                m_surroundings.absentLabels->insert(label);
        }
    }
    return paths;
}

std::optional<QString> LaunchAgentManager::programOfExecStart(const QString &value)
{
    // Prefixes change how systemd runs the command, not which program it is.
    qsizetype start = 0;
    while (start < value.size() && u"-@+!:"_s.contains(value[start]))
        ++start;
    const QStringList words = QProcess::splitCommand(QStringView(value).sliced(start));
    if (words.isEmpty() || words.first().isEmpty()) return std::nullopt;
    return words.first();
}

LaunchAgentManager::CommandRunner
LaunchAgentManager::systemctl(std::chrono::milliseconds timeLimit,
                              std::function<std::chrono::steady_clock::time_point()> clock)
{
    return commandRunner(QStandardPaths::findExecutable(u"systemctl"_s), timeLimit, std::move(clock));
}

LaunchAgentManager::CommandRunner
LaunchAgentManager::commandRunner(QString program, std::chrono::milliseconds timeLimit,
                                  std::function<std::chrono::steady_clock::time_point()> clock)
{
    return [program = std::move(program), runner = ToolRunner(timeLimit, std::move(clock))](
               const QStringList &arguments) -> std::expected<QString, LaunchAgentError> {
        // The tool's own words about a failure when it gave any, else a general message in the
        // language of the system, which is whose words these are.
        const auto failed = [](const QByteArray &standardError) {
            QString message = QString::fromUtf8(standardError).trimmed();
            if (message.isEmpty() || message.contains(QChar::ReplacementCharacter))
                message = ZavikLocalizer::phrase(u"launchctl 执行失败。"_s, ZavikLanguage::system);
            return std::unexpected(LaunchAgentError{message});
        };
        if (program.isEmpty()) return failed({});
        const auto output = runner.runKeepingErrors(program, arguments, maximumCommandOutputBytes);
        if (!output) return failed(output.error().kind == ToolRunError::failed ? output.error().standardError : "");
        return QString::fromUtf8(output->bytes);
    };
}

} // namespace zavik
