/*
 * Checks the order in which font families are offered for a language. A table gives the language,
 * the installed families, those with a bold weight and the expected list; the test turns the two
 * family lists into lookup functions and hands them to ScriptFonts::families. The result therefore
 * depends on the row alone and not on the fonts of the machine that runs the test.
 */
#include "ui/kit/script_fonts.h"

#include <QSet>
#include <QtTest>

Q_DECLARE_METATYPE(ZavikLanguage)

class TestScriptFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void families_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("bold");
        QTest::addColumn<QStringList>("expected");
        // WenQuanYi Micro Hei stands second here but is expected last in the four rows that use
        // this list, so a result that merely kept the installed order would fail.
        const QStringList debian{"DejaVu Sans", "WenQuanYi Micro Hei", "Noto Sans CJK JP", "Noto Sans CJK SC",
                                 "Noto Sans CJK KR"};
        const QStringList notoBold{"DejaVu Sans", "Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Sans CJK KR"};
        QTest::newRow("japanese takes its own forms first")
            << ZavikLanguage::japanese << debian << notoBold
            << QStringList{"DejaVu Sans", "Noto Sans CJK JP", "Noto Sans CJK SC", "Noto Sans CJK KR",
                           "WenQuanYi Micro Hei"};
        QTest::newRow("chinese") << ZavikLanguage::simplifiedChinese << debian << notoBold
                                 << QStringList{"DejaVu Sans", "Noto Sans CJK SC", "Noto Sans CJK JP",
                                                "Noto Sans CJK KR", "WenQuanYi Micro Hei"};
        QTest::newRow("korean") << ZavikLanguage::korean << debian << notoBold
                                << QStringList{"DejaVu Sans", "Noto Sans CJK KR", "Noto Sans CJK SC",
                                               "Noto Sans CJK JP", "WenQuanYi Micro Hei"};
        QTest::newRow("german keeps a face for Han names")
            << ZavikLanguage::german << debian << notoBold
            << QStringList{"DejaVu Sans", "Noto Sans CJK SC", "Noto Sans CJK JP", "Noto Sans CJK KR",
                           "WenQuanYi Micro Hei"};
        // DejaVu Sans is missing from the bold list too, yet is expected first: the bold rule
        // orders the faces behind it, here WenQuanYi Micro Hei before IPAexGothic.
        QTest::newRow("a face without bold comes after one with it")
            << ZavikLanguage::japanese << QStringList{"DejaVu Sans", "IPAexGothic", "WenQuanYi Micro Hei"}
            << QStringList{"WenQuanYi Micro Hei"} << QStringList{"DejaVu Sans", "WenQuanYi Micro Hei", "IPAexGothic"};
        QTest::newRow("only what is installed") << ZavikLanguage::japanese << QStringList{"WenQuanYi Micro Hei"}
                                                << QStringList{} << QStringList{"WenQuanYi Micro Hei"};
        QTest::newRow("nothing known") << ZavikLanguage::english << QStringList{} << QStringList{} << QStringList{};
    }

    // The language's own script first, faces with a bold weight before those without, only installed ones.
    void families()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, bold);
        QFETCH(QStringList, expected);
        const QSet<QString> present(installed.begin(), installed.end()), withBold(bold.begin(), bold.end());
        // The lambdas hold references to the two sets, so the sets must be declared before this
        // object and outlive it.
        const ScriptFonts::Installed fake{[&](const QString &family) { return present.contains(family); },
                                          [&](const QString &family) { return withBold.contains(family); }};
        QCOMPARE(ScriptFonts::families(language, fake), expected);
    }
};

QTEST_GUILESS_MAIN(TestScriptFonts)
#include "tst_script_fonts.moc"
