#include "platform/autostart_entry.h"

#include "platform/desktop_entry.h"
#include "platform/key_file_group.h"
#include "platform/whole_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>

using namespace Qt::StringLiterals;

namespace zavik {

namespace {

const QString desktopEntryGroup = u"Desktop Entry"_s;

// Characters after which an argument must be quoted, and those escaped inside the quotes.
const QString reservedCharacters = u" \t\n\"'\\><~|&;$*?#()`"_s;
const QString quotedEscapes = u"\"`$\\"_s;

QString quotedArgument(const QString &argument)
{
    const bool needsQuotes =
        argument.isEmpty() || std::ranges::any_of(argument, [](QChar c) { return reservedCharacters.contains(c); });
    QString quoted;
    if (!needsQuotes) {
        quoted = argument;
    } else {
        quoted = u"\""_s;
        for (const QChar c : argument) {
            if (quotedEscapes.contains(c)) quoted += QLatin1Char('\\');
            quoted += c;
        }
        quoted += QLatin1Char('"');
    }
    return quoted.replace(u"%"_s, u"%%"_s);
}

// The string-value escapes, applied to the whole value after quoting.
QString escapedValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\': escaped += u"\\\\"_s; break;
        case '\n': escaped += u"\\n"_s; break;
        case '\t': escaped += u"\\t"_s; break;
        case '\r': escaped += u"\\r"_s; break;
        default: escaped += c;
        }
    }
    return escaped;
}

} // namespace

AutostartEntry::AutostartEntry(QString entryPath, QString executablePath)
    : m_entryPath(std::move(entryPath)), m_executablePath(std::move(executablePath))
{
}

QString AutostartEntry::currentExecutablePath()
{
    const QString appImage = qEnvironmentVariable("APPIMAGE");
    if (!appImage.isEmpty()) return appImage;
    return QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
}

AutostartEntry AutostartEntry::forCurrentUser()
{
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return AutostartEntry(QDir(configHome).filePath(u"autostart/zavik.desktop"_s), currentExecutablePath());
}

LoginItemState AutostartEntry::state() const
{
    if (m_executablePath.isEmpty()) return LoginItemState::notFound;
    QFile file(m_entryPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QFileInfo::exists(m_entryPath) || QFileInfo(m_entryPath).isSymLink() ? LoginItemState::unknown
                                                                                   : LoginItemState::notRegistered;
    }
    if (!QFileInfo(file).isFile()) return LoginItemState::unknown;
    const auto entries = keyFileGroup(file.readAll(), desktopEntryGroup);
    if (file.error() != QFileDevice::NoError) return LoginItemState::unknown;
    if (entries.value(u"Hidden"_s) == u"true"_s) return LoginItemState::notRegistered;
    // Another program's entry under our name (an older install elsewhere) counts as ours not being there.
    const auto program = programOf(entries.value(u"Exec"_s));
    return program == m_executablePath ? LoginItemState::enabled : LoginItemState::notRegistered;
}

std::expected<void, PlatformError> AutostartEntry::registerItem() const
{
    if (m_executablePath.isEmpty())
        return std::unexpected(PlatformError::fromErrno(ENOENT, PlatformOperation::registerLogin, u"Zavik"_s));
    return write(false);
}

std::expected<void, PlatformError> AutostartEntry::unregisterItem() const
{
    return write(true);
}

QString AutostartEntry::contents(bool hidden) const
{
    QString contents = u"[Desktop Entry]\nType=Application\nName=Zavik\n"_s;
    if (!m_executablePath.isEmpty()) contents += u"Exec="_s + loginExecValue() + QLatin1Char('\n');
    if (hidden) contents += u"Hidden=true\n"_s;
    return contents;
}

QString AutostartEntry::loginExecValue() const
{
    return execValue(m_executablePath) + QLatin1Char(' ') + QString::fromUtf16(loginArgument);
}

// Only what this program writes is compared: keys a desktop's own settings add to the entry (one that turns
// it off among them) are the user's, and a rewrite at each start would drop them.
bool AutostartEntry::isCurrent() const
{
    QFile file(m_entryPath);
    if (m_executablePath.isEmpty() || !file.open(QIODevice::ReadOnly) || !QFileInfo(file).isFile()) return false;
    const auto entries = keyFileGroup(file.readAll(), desktopEntryGroup);
    return entries.value(u"Hidden"_s) != u"true"_s && entries.value(u"Exec"_s) == loginExecValue();
}

std::expected<void, PlatformError> AutostartEntry::write(bool hidden) const
{
    const QString name = QFileInfo(m_entryPath).fileName();
    if (!QDir().mkpath(QFileInfo(m_entryPath).absolutePath()))
        return std::unexpected(PlatformError::fromErrno(errno ? errno : EACCES, PlatformOperation::write, name));
    if (auto written = WholeFile::replace(m_entryPath, contents(hidden).toUtf8(), WholeFile::Access::asUsual); !written)
        return std::unexpected(PlatformError::fromErrno(written.error(), PlatformOperation::write, name));
    return {};
}

QString AutostartEntry::execValue(const QString &program)
{
    return escapedValue(quotedArgument(program));
}

std::optional<QString> AutostartEntry::programOf(const QString &execValue)
{
    const QString value = unescapedDesktopEntryValue(execValue);
    qsizetype i = 0;
    while (i < value.size() && (value[i] == QLatin1Char(' ') || value[i] == QLatin1Char('\t')))
        ++i;
    if (i == value.size()) return std::nullopt;
    QString argument;
    if (value[i] == QLatin1Char('"')) {
        for (++i; i < value.size() && value[i] != QLatin1Char('"'); ++i) {
            if (value[i] == QLatin1Char('\\') && i + 1 < value.size()) ++i;
            argument += value[i];
        }
        if (i == value.size()) return std::nullopt; // no closing quote: not a valid command line
    } else {
        for (; i < value.size() && value[i] != QLatin1Char(' ') && value[i] != QLatin1Char('\t'); ++i)
            argument += value[i];
    }
    return argument.replace(u"%%"_s, u"%"_s);
}

} // namespace zavik
