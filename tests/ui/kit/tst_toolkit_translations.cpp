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
