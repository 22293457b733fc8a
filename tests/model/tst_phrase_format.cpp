/*
 * Checks how a phrase template is filled with arguments: "%@" takes text, "%d" an integer, "%1$@"
 * an argument by position, and "%{one|other}" picks a word form by a count and the locale. The
 * main test is a table of template, arguments, locale and expected text, run through formatPhrase.
 * A separate test looks at the parsed placeholders from phrasePlaceholders. A recurring rule in
 * the rows is that a placeholder that cannot be filled stays in the text as written, so a mistake
 * is visible and nothing else is lost.
 */
#include "model/phrase_format.h"

#include <QTest>

using namespace zavik;

class TestPhraseFormat : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void format_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        const QString en = QStringLiteral("en");
        QTest::newRow("in turn") << "%@ moved %d files" << QVariantList{"Rule", 3} << en << "Rule moved 3 files";
        // Positions count from 1 and let a translation change the word order: "%2$d" takes 7 and
        // "%1$@" takes "Docs".
        QTest::newRow("reordered by position")
            << "%2$d fichiers pour %1$@" << QVariantList{"Docs", 7} << en << "7 fichiers pour Docs";
        QTest::newRow("position used twice") << "%1$@ / %1$@" << QVariantList{"a"} << en << "a / a";
        // The single argument goes to the first placeholder; the later two stay as written.
        QTest::newRow("too few arguments") << "%@ · %d · %@" << QVariantList{"a"} << en << "a · %d · %@";
        QTest::newRow("no arguments") << "%@" << QVariantList{} << en << "%@";
        // Surplus arguments are ignored, whatever their type.
        QTest::newRow("too many arguments") << "%d" << QVariantList{1, 2, "x"} << en << "1";
        // A bad position affects only its own placeholder: "%3$@" stays, while "%1$@" in the same
        // text is still filled.
        QTest::newRow("position out of range") << "%3$@ and %1$@" << QVariantList{"a"} << en << "%3$@ and a";
        // Since positions start at 1, zero names no argument and must not reach the list as index
        // -1.
        QTest::newRow("position zero") << "%0$@" << QVariantList{"a"} << en << "%0$@";
        QTest::newRow("position too long") << "%1000$@" << QVariantList{"a"} << en << "%1000$@";
        // "%s" is left alone and does not use up "x", which goes to the "%@" after it.
        QTest::newRow("unknown placeholder takes no argument")
            << "%s then %@" << QVariantList{"x"} << en << "%s then x";
        QTest::newRow("unknown numbered placeholder") << "%1$s" << QVariantList{"x"} << en << "%1$s";
        QTest::newRow("percent sign") << "100%% of %d" << QVariantList{5} << en << "100% of 5";
        // Read from the left, "%%" becomes "%" and the remaining "%@" becomes "x". In the next row
        // "%%" is used up first, so "@" is plain text.
        QTest::newRow("percent before placeholder") << "%%%@" << QVariantList{"x"} << en << "%x";
        QTest::newRow("escaped, not a placeholder") << "%%@" << QVariantList{"x"} << en << "%@";
        // A percent sign that starts neither an escape nor a known placeholder is ordinary text
        // and needs no doubling.
        QTest::newRow("lone percent") << "50% off %@" << QVariantList{"x"} << en << "50% off x";
        QTest::newRow("trailing percent") << "%d%" << QVariantList{9} << en << "9%";
        // Text that is no integer leaves "%d" unfilled instead of turning into 0; the text "42" in
        // the next row is accepted.
        QTest::newRow("text for an integer") << "%d" << QVariantList{"abc"} << en << "%d";
        QTest::newRow("digits for an integer") << "%d" << QVariantList{"42"} << en << "42";
        // An invalid QVariant counts as a missing argument, not as empty text, so the result is
        // not "[]".
        QTest::newRow("missing value") << "[%@]" << QVariantList{QVariant()} << en << "[%@]";
        QTest::newRow("negative") << "%d" << QVariantList{-7} << en << "-7";
        // The locale does not affect how numbers are written: German would group this as
        // 1.234.567.
        QTest::newRow("no grouping") << "%d" << QVariantList{1234567} << "de"
                                     << "1234567";
        // The decimal point stays too, where German usage has a comma. The locale matters for the
        // choice of plural form.
        QTest::newRow("number as text") << "%@ MB" << QVariantList{2.5} << "de"
                                        << "2.5 MB";
        QTest::newRow("line break") << "Scan:\n%@" << QVariantList{"/tmp/a"} << en << "Scan:\n/tmp/a";
        QTest::newRow("no placeholders") << "Ready" << QVariantList{"x"} << en << "Ready";
        QTest::newRow("empty") << "" << QVariantList{"x"} << en << "";
        QTest::newRow("plural one") << "%d %{file|files}" << QVariantList{1} << en << "1 file";
        QTest::newRow("plural other") << "%d %{file|files}" << QVariantList{2} << en << "2 files";
        // Zero depends on the locale: English uses the second form for it, French the first, as
        // the next row shows.
        QTest::newRow("plural zero en") << "%d %{file|files}" << QVariantList{0} << en << "0 files";
        QTest::newRow("plural zero fr") << "%d %{fichier|fichiers}" << QVariantList{0} << "fr"
                                        << "0 fichier";
        // The second choice has both counts before it and takes the closer one, 1, so it reads
        // "file" although the first count is 2.
        QTest::newRow("plural follows nearest count before")
            << "%d %{rule|rules}, %d %{file|files}" << QVariantList{2, 1} << en << "2 rules, 1 file";
        // With no count before the choice, the one after it decides.
        QTest::newRow("plural before its count") << "%{One file|Files}: %d" << QVariantList{1} << en << "One file: 1";
        // Nearness is judged by place in the text, but the value comes from the position: "%2$d"
        // stands before the choice and supplies 1.
        QTest::newRow("plural by position")
            << "%2$d %{file|files} in %1$@" << QVariantList{"Docs", 1} << en << "1 file in Docs";
        // Without its count the choice cannot be made, so the whole "%{file|files}" stays.
        // Guessing a form would hide the missing argument.
        QTest::newRow("plural without its count") << "%d %{file|files}" << QVariantList{} << en << "%d %{file|files}";
        // Braces need a "|" to be a choice. "%{a}" stays as text and takes no argument, so 3 goes
        // to "%d".
        QTest::newRow("braces without choice stay") << "%{a} %d" << QVariantList{3} << en << "%{a} 3";
        // A label shown beside a number takes the form for it; asked for alone, it names the thing.
        QTest::newRow("label for one") << "%{Error|Errores}" << QVariantList{1} << "es" << "Error";
        QTest::newRow("label for many") << "%{Error|Errores}" << QVariantList{2} << "es" << "Errores";
        QTest::newRow("label for none fr") << "%{Échec|Échecs}" << QVariantList{0} << "fr" << "Échec";
        // With neither a placeholder nor an argument there is no missing count, so the first form
        // is used and not the raw template.
        QTest::newRow("label alone") << "%{Error|Errores}" << QVariantList{} << "es" << "Error";
        // A count the user typed reaches the phrase as text: a whole number chooses as a count does, any
        // other text takes the second form.
        QTest::newRow("typed count one") << "within %@ %{day|days}" << QVariantList{"1"} << en << "within 1 day";
        QTest::newRow("typed count many") << "within %@ %{day|days}" << QVariantList{"14"} << en << "within 14 days";
        QTest::newRow("typed count zero fr") << "depuis %@ %{jour|jours}" << QVariantList{"0"} << "fr"
                                             << "depuis 0 jour";
        // The spaces are ignored for the choice but kept in the output, which is why two spaces
        // stand on each side of the 1.
        QTest::newRow("typed count spaced") << "within %@ %{day|days}" << QVariantList{" 1 "} << en
                                            << "within  1  day";
        QTest::newRow("typed fraction") << "within %@ %{day|days}" << QVariantList{"1.5"} << en << "within 1.5 days";
        QTest::newRow("typed words") << "within %@ %{day|days}" << QVariantList{"a few"} << en
                                     << "within a few days";
        QTest::newRow("typed nothing") << "within %@ %{day|days}" << QVariantList{} << en << "within %@ %{day|days}";
        // The text "1" alone would choose "file"; the integer 3 decides, giving "files".
        QTest::newRow("an integer count wins over text")
            << "%@: %d %{file|files}" << QVariantList{"1", 3} << en << "1: 3 files";
    }

    void format()
    {
        QFETCH(QString, format);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(formatPhrase(format, arguments, QLocale(locale)), expected);
    }

    // Looks at the parser alone, since formatted output does not show the order, kind and index
    // recorded for each placeholder.
    void placeholdersInTextOrder()
    {
        const PhrasePlaceholders parsed = phrasePlaceholders(QStringLiteral("%2$d of %1$@, %@ %% %x"));
        QCOMPARE(parsed.placeholders.size(), 3);
        // Only "%x" counts as unknown; the escape "%%" is neither a placeholder nor an unknown
        // one.
        QCOMPARE(parsed.unknownCount, 1);
        // Argument indexes are zero-based, so "%2$d" is stored as 1 and "%1$@" as 0.
        QCOMPARE(parsed.placeholders[0].argument, 1);
        QCOMPARE(parsed.placeholders[0].kind, u'd');
        QVERIFY(parsed.placeholders[0].isPositional);
        QCOMPARE(parsed.placeholders[1].argument, 0);
        QCOMPARE(parsed.placeholders[2].argument, 0); // plain ones count on their own
        QVERIFY(!parsed.placeholders[2].isPositional);
    }
};

QTEST_GUILESS_MAIN(TestPhraseFormat)
#include "tst_phrase_format.moc"
