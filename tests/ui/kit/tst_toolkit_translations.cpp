#include "ui/kit/toolkit_translations.h"

#include <QAbstractFileIconProvider>
#include <QtTest>

Q_DECLARE_METATYPE(ZavikLanguage)

// The save dialog Zavik opens for a rule export is Qt's own: its buttons and labels must read in Zavik's
// language, not in English, and follow a change of it.
class TestToolkitTranslations : public QObject {
    Q_OBJECT

    static QString saveButton() { return QCoreApplication::translate("QPlatformTheme", "Save"); }
    static QString lookIn() { return QCoreApplication::translate("QFileDialog", "Look in:"); }
    // What the dialog's type column says of a folder, asked as the dialog asks.
    static QString folderType() { return QAbstractFileIconProvider().type(QFileInfo(QDir::tempPath())); }

private Q_SLOTS:
    void cleanup() { ToolkitTranslations::apply(ZavikLanguage::english); }

    void dialogTexts_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("lookIn");
        QTest::addColumn<QString>("folder");
        QTest::newRow("english") << ZavikLanguage::english << u"Save"_qs << u"Look in:"_qs << u"Folder"_qs;
        QTest::newRow("german") << ZavikLanguage::german << u"Speichern"_qs << u"Suchen in:"_qs << u"Verzeichnis"_qs;
        QTest::newRow("french") << ZavikLanguage::french << u"Enregistrer"_qs << u"Voir dans :"_qs << u"Dossier"_qs;
        QTest::newRow("japanese") << ZavikLanguage::japanese << u"保存"_qs << u"アドレス:"_qs << u"フォルダ"_qs;
        QTest::newRow("chinese") << ZavikLanguage::simplifiedChinese << u"保存"_qs << u"查找范围："_qs
                                 << u"文件夹"_qs;
        QTest::newRow("korean") << ZavikLanguage::korean << u"저장"_qs << u"다음에서 찾기:"_qs << u"폴더"_qs;
    }

    void dialogTexts()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, save);
        QFETCH(QString, lookIn);
        QFETCH(QString, folder);
        ToolkitTranslations::apply(language);
        QCOMPARE(saveButton(), save);
        QCOMPARE(TestToolkitTranslations::lookIn(), lookIn);
        QCOMPARE(folderType(), folder);
    }

    // Qt Quick's file dialog, which opens files for Zavik, labels its name filter in the chosen language,
    // also where Qt's translation files carry no text for it.
    void quickFileDialogTexts_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("english") << ZavikLanguage::english << u"Filter"_qs << u"File name"_qs;
        QTest::newRow("spanish") << ZavikLanguage::spanish << u"Filtro"_qs << u"Nombre de archivo"_qs;
        QTest::newRow("french") << ZavikLanguage::french << u"Filtre"_qs << u"Nom de fichier"_qs;
        QTest::newRow("japanese") << ZavikLanguage::japanese << u"フィルタ"_qs << u"ファイル名"_qs;
    }

    void quickFileDialogTexts()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, filter);
        QFETCH(QString, fileName);
        ToolkitTranslations::apply(language);
        QCOMPARE(QCoreApplication::translate("FileDialog", "Filter"), filter);
        QCOMPARE(QCoreApplication::translate("FileDialog", "File name"), fileName);
        // Another dialog's texts are left to Qt.
        QCOMPARE(QCoreApplication::translate("FontDialog", "Filter"), u"Filter"_qs);
    }

    // A change of language replaces the texts; back to English, none of the other language's stays.
    void followsAChange()
    {
        ToolkitTranslations::apply(ZavikLanguage::german);
        ToolkitTranslations::apply(ZavikLanguage::italian);
        QCOMPARE(saveButton(), u"Salva"_qs);
        ToolkitTranslations::apply(ZavikLanguage::english);
        QCOMPARE(saveButton(), u"Save"_qs);
    }
};

QTEST_GUILESS_MAIN(TestToolkitTranslations)
#include "tst_toolkit_translations.moc"
