#include "model/system_languages.h"

#include <QLocale>
#include <QMutex>
#include <QMutexLocker>

namespace zavik {

namespace {

QMutex sourceMutex;
SystemLanguageSource installedSource;

QStringList systemPreferredLanguages()
{
    return preferredLanguagesFrom([](const char *name) { return qEnvironmentVariable(name); },
                                  QLocale::system().uiLanguages());
}

QString systemCurrentLocaleIdentifier()
{
    // "C" stays as it is: it names no language and so resolves to English.
    QString name = QLocale::system().name();
    return name.replace(QLatin1Char('_'), QLatin1Char('-'));
}

} // namespace

void setSystemLanguageSource(SystemLanguageSource source)
{
    const QMutexLocker lock(&sourceMutex);
    installedSource = std::move(source);
}

QString systemLanguageIdentifier()
{
    SystemLanguageSource source;
    {
        const QMutexLocker lock(&sourceMutex);
        source = installedSource;
    }
    const QStringList preferred = source.preferredLanguages ? source.preferredLanguages() : systemPreferredLanguages();
    if (!preferred.isEmpty()) return preferred.first();
    return source.currentLocaleIdentifier ? source.currentLocaleIdentifier() : systemCurrentLocaleIdentifier();
}

QString normalizedLanguageIdentifier(const QString &identifier)
{
    QString text = identifier.trimmed();
    for (qsizetype at = 0; at < text.size(); ++at) {
        if (text.at(at) == QLatin1Char('.') || text.at(at) == QLatin1Char('@')) {
            text.truncate(at);
            break;
        }
    }
    if (text == QLatin1String("C") || text == QLatin1String("POSIX")) return {};
    return text.replace(QLatin1Char('_'), QLatin1Char('-'));
}

QStringList preferredLanguagesFrom(const std::function<QString(const char *)> &variable, const QStringList &uiLanguages)
{
    QStringList candidates = variable("LANGUAGE").split(QLatin1Char(':'));
    for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        candidates.append(variable(name));
    candidates.append(uiLanguages);

    QStringList preferred;
    for (const QString &candidate : std::as_const(candidates)) {
        const QString identifier = normalizedLanguageIdentifier(candidate);
        if (!identifier.isEmpty() && !preferred.contains(identifier)) preferred.append(identifier);
    }
    return preferred;
}

} // namespace zavik
