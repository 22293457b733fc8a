#include "platform/desktop_entry.h"

#include <QFile>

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

} // namespace

QString unescapedDesktopEntryValue(QStringView value)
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
        default:
            plain += value[i];
        }
    }
    return plain;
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
    std::optional<QByteArrayView> type, hidden, noDisplay, name, languageName, regionName;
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
        if (!inGroup || (*start != 'T' && *start != 'H' && *start != 'N')) continue;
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
    }
    if (!sawGroup) return std::nullopt;

    const auto text = [](std::optional<QByteArrayView> value) {
        return value ? unescapedDesktopEntryValue(QString::fromUtf8(*value)) : QString();
    };
    DesktopEntry entry;
    entry.type = text(type);
    entry.isHidden = hidden && isTrue(*hidden);
    entry.isNoDisplay = noDisplay && isTrue(*noDisplay);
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
