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

// Qt 6 names the file dialog's types ("Folder", "Drive") under a context of their own that most of Qt
// 6.4's translation files do not carry yet; they still carry the same texts under the file dialog's older
// context, which this reads in their place. Installed before Qt's file, so where that file carries the new
// context itself, its own text wins.
class FileTypeTexts : public QTranslator {
public:
    explicit FileTypeTexts(const QTranslator &qt) : m_qt(qt) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return m_qt.translate("QFileDialog", sourceText, disambiguation, n);
    }

private:
    const QTranslator &m_qt;
};

// Qt Quick's own file dialog labels its name filter and its name field with texts that no translation file
// of Qt 6.4 carries; they read from Zavik's phrase table, so the dialog speaks one language.
class QuickFileDialogTexts : public QTranslator {
public:
    explicit QuickFileDialogTexts(ZavikLanguage language) : m_language(language) {}
    bool isEmpty() const override { return false; }
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (qstrcmp(context, "FileDialog") != 0) return {};
        if (qstrcmp(sourceText, "Filter") == 0) return ZavikLocalizer::phrase(QStringLiteral("筛选"), m_language);
        if (qstrcmp(sourceText, "File name") == 0) return ZavikLocalizer::phrase(QStringLiteral("文件名"), m_language);
        return {};
    }

private:
    ZavikLanguage m_language;
};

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
    static std::unique_ptr<FileTypeTexts> fileTypes;
    static std::unique_ptr<QuickFileDialogTexts> quickDialog;
    if (installed) QCoreApplication::removeTranslator(installed.get());
    if (fileTypes) QCoreApplication::removeTranslator(fileTypes.get());
    if (quickDialog) QCoreApplication::removeTranslator(quickDialog.get());
    quickDialog.reset();
    fileTypes.reset();
    installed.reset();
    if (ZavikLocalizer::resolvedLanguage(language) != ZavikLanguage::english) {
        quickDialog = std::make_unique<QuickFileDialogTexts>(language);
        QCoreApplication::installTranslator(quickDialog.get());
    }
    const QString name = installedFile(language);
    if (name.isEmpty()) return;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(name, translationsFolder())) return;
    fileTypes = std::make_unique<FileTypeTexts>(*translator);
    QCoreApplication::installTranslator(fileTypes.get());
    QCoreApplication::installTranslator(translator.get());
    installed = std::move(translator);
}

void follow(ZavikStore &store)
{
    apply(store.appLanguage());
    QObject::connect(&store, &ZavikStore::appLanguageChanged, &store, [&store] { apply(store.appLanguage()); });
}

} // namespace ToolkitTranslations
