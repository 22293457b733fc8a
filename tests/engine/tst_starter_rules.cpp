/*
 * Checks the rules a first start offers in each language: their names, target folders and flags,
 * and which file names the screenshot rule accepts. A row gives the expected texts for one
 * language together with names that must match and names that must not. The test compares the rule
 * list first, then compiles its first rule and runs it against records made from those names.
 */
#include "engine/rule_engine.h"

#include <QTest>

namespace {

// Describes a file by its name alone; the path is made up and nothing is read from disk.
FileRecord record(const QString &name)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads/") + name);
    file.name = name;
    // Takes the part after the last dot, so a name with dots in its time, such as 10.00.00.png,
    // still gives png.
    file.fileExtension = name.section(QLatin1Char('.'), -1).toLower();
    // The same category for wanted and unwanted names, so the name is what has to tell a
    // screenshot from holiday.png.
    file.category = FileCategory::images;
    file.folderURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Downloads"));
    return file;
}

} // namespace

class TestStarterRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A first start's rules speak the program's language, and the screenshot rule picks up the desktop's
    // screenshots named in that language (GNOME, then KDE) and in English.
    void inTheProgramsLanguage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("screenshots");
        QTest::addColumn<QStringList>("others");

        const QStringList english{QStringLiteral("Screenshot from 2024-05-01 10-00-00.png"),
                                  QStringLiteral("Screenshot_20240501_100000.png")};
        // The German GNOME name is among those that must not match: a screenshot word from another
        // language is not picked up, except for English, whose names the German and Chinese rows
        // include as well.
        QTest::newRow("English") << ZavikLanguage::english
                                 << QStringList{"Screenshots to Pictures", "PDFs to Documents", "Collect Archives"}
                                 << QStringList{"Images/Screenshots", "Documents/PDF", "Archives"} << english
                                 << QStringList{"Bildschirmfoto vom 2024-05-01 10-00-00.png", "holiday.png"};
        QTest::newRow("German") << ZavikLanguage::german
                                << QStringList{"Bildschirmfotos zu Bildern", "PDFs zu Dokumenten", "Archive sammeln"}
                                << QStringList{"Bilder/Bildschirmfotos", "Dokumente/PDF", "Archive"}
                                << english + QStringList{"Bildschirmfoto vom 2024-05-01 10-00-00.png",
                                                         "Bildschirmfoto_20240501_100000.png"}
                                << QStringList{"Urlaub.png"};
        // Three local words are covered here, one of them followed directly by the date without a
        // space.
        QTest::newRow("Chinese") << ZavikLanguage::simplifiedChinese
                                 << QStringList{"截图归入图片", "PDF 归入文档", "压缩包集中归档"}
                                 << QStringList{"图片/截图", "文档/PDF", "压缩包"}
                                 << english + QStringList{"截图 2024-05-01 10-00-00.png",
                                                          "屏幕截图_20240501_100000.png", "截屏2024-05-01 10.00.00.png"}
                                 << QStringList{"假期.png"};
    }

    void inTheProgramsLanguage()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QStringList, names);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, screenshots);
        QFETCH(QStringList, others);
        // Bound by reference on purpose: the address comparison below would fail against a copy.
        const QList<OrganizationRule> &rules = OrganizationRule::starterRules(language);
        QStringList shownNames;
        QStringList shownFolders;
        for (const OrganizationRule &rule : rules) {
            shownNames.append(rule.name);
            shownFolders.append(rule.actionValue);
            QVERIFY(rule.isEnabled && rule.allowsBackgroundExecution);
            QCOMPARE(rule.actionKind, RuleActionKind::moveToFolder);
        }
        // Order counts as well as content. It also guarantees that the list is not empty and that
        // the screenshot rule comes first, which the call to first() below relies on.
        QCOMPARE(shownNames, names);
        QCOMPARE(shownFolders, folders);
        // The same rules, identifiers too, each time the language's starter rules are asked for.
        QCOMPARE(&OrganizationRule::starterRules(language), &rules);

        const RuleEngine engine({}, {}, {}, language);
        // Compiled once and reused for each name; the evaluation context belongs to a single file
        // and is made anew each time.
        const RuleEngine::CompiledRule screenshotRule = engine.compile(rules.first());
        for (const QString &name : screenshots) {
            const FileRecord file = record(name);
            // The name is passed as the failure message, since the row's label would not tell
            // which of several names failed.
            QVERIFY2(engine.matches(file, engine.evaluationContext(file), screenshotRule), qPrintable(name));
        }
        for (const QString &name : others) {
            const FileRecord file = record(name);
            QVERIFY2(!engine.matches(file, engine.evaluationContext(file), screenshotRule), qPrintable(name));
        }
    }
};

QTEST_GUILESS_MAIN(TestStarterRules)
#include "tst_starter_rules.moc"
