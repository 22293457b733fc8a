#include "ui/kit/toolkit_translations.h"

#include "model/zavik_localizer.h"
#include "store/zavik_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <memory>

namespace ToolkitTranslations {

namespace {

// Qt names its files after the territory where one language has several: Chinese in its simplified form
// is the mainland's.
QString fileSuffix(ZavikLanguage resolved)
{
    switch (resolved) {
    case ZavikLanguage::simplifiedChinese:
        return QStringLiteral("zh_CN");
    case ZavikLanguage::system:
    case ZavikLanguage::english:
        return {};
    default:
        return zavik::rawValue(resolved);
    }
}

QString translationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

} // namespace

QString installedFile(ZavikLanguage language)
{
    const QString suffix = fileSuffix(ZavikLocalizer::resolvedLanguage(language));
    if (suffix.isEmpty()) return {};
    const QString name = QStringLiteral("qtbase_") + suffix;
    return QFileInfo::exists(QDir(translationsFolder()).filePath(name + QStringLiteral(".qm"))) ? name : QString();
}

void apply(ZavikLanguage language)
{
    // What Qt formats itself with the default locale (the file dialog's dates and sizes, its file types)
    // reads as the rest of Zavik.
    QLocale::setDefault(QLocale(localeIdentifier(language)));
    static std::unique_ptr<QTranslator> installed;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    installed.reset();
    const QString name = installedFile(language);
    if (name.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, translationsFolder())) return;
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

void follow(ZavikStore &store)
{
    apply(store.appLanguage());
    QObject::connect(&store, &ZavikStore::appLanguageChanged, &store, [&store] { apply(store.appLanguage()); });
}

} // namespace ToolkitTranslations
