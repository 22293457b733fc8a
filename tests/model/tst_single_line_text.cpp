/*
 * Checks that singleLineText() puts one visible mark in place of each line break and leaves other
 * text as it was. Each data row pairs a raw text with the text to be shown, and one comparison
 * serves them all.
 */
#include "model/single_line_text.h"

#include <QTest>

using namespace zavik;

class TestSingleLineText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsEveryBreakOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        // Built from the header's constant, so the expected texts follow if the mark changes.
        // arg() fills every %1, so "a%1%1b" expects two marks.
        const QString mark(shownLineBreak);
        QTest::newRow("no break") << QStringLiteral("report.pdf") << QStringLiteral("report.pdf");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("line feed") << QStringLiteral("line\nbreak.txt") << QStringLiteral("line%1break.txt").arg(mark);
        QTest::newRow("CR LF is one break") << QStringLiteral("a\r\nb") << QStringLiteral("a%1b").arg(mark);
        // Only CR followed by LF is a pair; in the opposite order each character is a break of its
        // own, giving two marks.
        QTest::newRow("LF CR is two") << QStringLiteral("a\n\rb") << QStringLiteral("a%1%1b").arg(mark);
        QTest::newRow("lone CR") << QStringLiteral("a\rb") << QStringLiteral("a%1b").arg(mark);
        QTest::newRow("two breaks in a row") << QStringLiteral("a\n\nb") << QStringLiteral("a%1%1b").arg(mark);
        QTest::newRow("at both ends") << QStringLiteral("\nname\n") << QStringLiteral("%1name%1").arg(mark);
        QTest::newRow("Unicode separators") << QStringLiteral("a\u2028b\u2029c\u0085d")
                                            << QStringLiteral("a%1b%1c%1d").arg(mark);
        QTest::newRow("vertical tab and form feed") << QStringLiteral("a\vb\fc") << QStringLiteral("a%1b%1c").arg(mark);
        QTest::newRow("tab and spaces stay") << QStringLiteral("a\tb  c") << QStringLiteral("a\tb  c");
        QTest::newRow("not ASCII") << QStringLiteral("报告\n终稿.PDF") << QStringLiteral("报告%1终稿.PDF").arg(mark);
    }

    void showsEveryBreakOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(singleLineText(text), shown);
    }
};

QTEST_GUILESS_MAIN(TestSingleLineText)
#include "tst_single_line_text.moc"
