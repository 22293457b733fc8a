#include "platform/desktop_entry.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstring>

namespace zavik {

namespace {

QByteArrayView trimmed(QByteArrayView bytes)
{
    while (!bytes.isEmpty() && (bytes.front() == ' ' || bytes.front() == '\t'))
        bytes = bytes.sliced(1);
    while (!bytes.isEmpty() && (bytes.back() == ' ' || bytes.back() == '\t' || bytes.back() == '\r'))
        bytes.chop(1);
    return bytes;
}

bool isTrue(QByteArrayView value)
{
    return value == QByteArrayView("true");
}

// Undoes the string escapes; with `keepOthers`, a backslash before any other character stays for the
// command line's own quoting rules to read.
QString unescapedValue(QStringView value, bool keepOthers)
{
    QString plain;
    plain.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        if (value[i] != QLatin1Char('\\') || i + 1 == value.size()) {
            plain += value[i];
            continue;
        }
        switch (value[++i].unicode()) {
        case 's':
            plain += QLatin1Char(' ');
            break;
        case 'n':
            plain += QLatin1Char('\n');
            break;
        case 't':
            plain += QLatin1Char('\t');
            break;
        case 'r':
            plain += QLatin1Char('\r');
            break;
        case '\\':
            plain += QLatin1Char('\\');
            break;
        default:
            if (keepOthers) plain += QLatin1Char('\\');
            plain += value[i];
        }
    }
    return plain;
}

// The arguments of a command line: separated by spaces, a double-quoted argument may hold spaces and
// escapes `"`, `` ` ``, `$` and `\` with a backslash. Field codes are dropped, "%%" is a percent sign.
QStringList commandArguments(QStringView line)
{
    QStringList arguments;
    QString current;
    bool inArgument = false, quoted = false;
    const auto finish = [&] {
        if (inArgument) arguments.append(current);
        current.clear();
        inArgument = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < line.size() && QStringView(u"\"`$\\").contains(line[i + 1]))
                current += line[++i];
            else
                current += c;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            finish();
        } else if (c == QLatin1Char('"')) {
            quoted = inArgument = true;
        } else if (c == QLatin1Char('%') && i + 1 < line.size()) {
            // A field code stands for what the launcher fills in: without it, an argument made of
            // nothing else is no argument at all.
            if (line[++i] == QLatin1Char('%')) {
                current += QLatin1Char('%');
                inArgument = true;
            }
        } else {
            current += c;
            inArgument = true;
        }
    }
    finish();
    return arguments;
}

} // namespace

QString unescapedDesktopEntryValue(QStringView value)
{
    return unescapedValue(value, false);
}

QString DesktopEntry::execProgram() const
{
    const QStringList arguments = commandArguments(exec);
    return arguments.isEmpty() ? QString() : arguments.first();
}

std::optional<DesktopEntry> readDesktopEntry(QByteArrayView contents, QStringView localeName)
{
    // Keys compare as bytes and only the values kept are decoded: most of a file is translations of
    // comments and keywords that the menu never needs, so lines are skipped on their first letter.
    const QByteArray regionKey = "Name[" + localeName.toUtf8() + ']';
    const qsizetype underscore = localeName.indexOf(QLatin1Char('_'));
    const QByteArray languageKey =
        underscore > 0 ? "Name[" + localeName.first(underscore).toUtf8() + ']' : QByteArray();

    bool inGroup = false, sawGroup = false;
    std::optional<QByteArrayView> type, hidden, noDisplay, name, languageName, regionName, exec, tryExec, icon,
        startupWMClass;
    const char *next = contents.data();
    const char *const end = next + contents.size();
    while (next < end) {
        const char *lineEnd = static_cast<const char *>(std::memchr(next, '\n', size_t(end - next)));
        if (!lineEnd) lineEnd = end;
        const char *start = next;
        next = lineEnd + 1;
        while (start < lineEnd && (*start == ' ' || *start == '\t'))
            ++start;
        if (start == lineEnd || *start == '#') continue;
        if (*start == '[') {
            if (inGroup) break; // the group ends at the next one
            inGroup = trimmed(QByteArrayView(start, lineEnd)) == QByteArrayView("[Desktop Entry]");
            sawGroup = sawGroup || inGroup;
            continue;
        }
        if (!inGroup || *start == '\0' || !std::strchr("THNEIS", *start)) continue;
        const char *equals = static_cast<const char *>(std::memchr(start, '=', size_t(lineEnd - start)));
        if (!equals) continue;
        const QByteArrayView key = trimmed(QByteArrayView(start, equals));
        const QByteArrayView value = trimmed(QByteArrayView(equals + 1, lineEnd));
        // A key given twice keeps its first value.
        const auto keep = [&](std::optional<QByteArrayView> &slot) {
            if (!slot) slot = value;
        };
        if (key == QByteArrayView("Type"))
            keep(type);
        else if (key == QByteArrayView("Hidden"))
            keep(hidden);
        else if (key == QByteArrayView("NoDisplay"))
            keep(noDisplay);
        else if (key == QByteArrayView("Name"))
            keep(name);
        else if (key == regionKey)
            keep(regionName);
        else if (!languageKey.isEmpty() && key == languageKey)
            keep(languageName);
        else if (key == QByteArrayView("Exec"))
            keep(exec);
        else if (key == QByteArrayView("TryExec"))
            keep(tryExec);
        else if (key == QByteArrayView("Icon"))
            keep(icon);
        else if (key == QByteArrayView("StartupWMClass"))
            keep(startupWMClass);
    }
    if (!sawGroup) return std::nullopt;

    const auto text = [](std::optional<QByteArrayView> value) {
        return value ? unescapedDesktopEntryValue(QString::fromUtf8(*value)) : QString();
    };
    DesktopEntry entry;
    entry.type = text(type);
    entry.isHidden = hidden && isTrue(*hidden);
    entry.isNoDisplay = noDisplay && isTrue(*noDisplay);
    entry.exec = exec ? unescapedValue(QString::fromUtf8(*exec), true) : QString();
    entry.tryExec = text(tryExec);
    entry.icon = text(icon);
    entry.startupWMClass = text(startupWMClass);
    for (const auto &candidate : {regionName, languageName, name}) {
        if (candidate && !candidate->isEmpty()) {
            entry.name = text(candidate);
            break;
        }
    }
    return entry;
}

std::optional<DesktopEntry> readDesktopEntryFile(const QString &path, QStringView localeName)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // Asking for the whole limit would allocate it for every small file; a file that reports no size
    // (a pseudo file) is read up to the limit.
    const qint64 size = file.size();
    QByteArray contents =
        file.read(size > 0 ? std::min<qint64>(size, desktopEntryReadLimit + 1) : desktopEntryReadLimit + 1);
    if (file.error() != QFileDevice::NoError) return std::nullopt;
    if (contents.size() > desktopEntryReadLimit) {
        // Past the limit: keep whole lines only, so no value is read cut short.
        contents.truncate(desktopEntryReadLimit);
        contents.truncate(contents.lastIndexOf('\n') + 1);
    }
    return readDesktopEntry(contents, localeName);
}

} // namespace zavik
