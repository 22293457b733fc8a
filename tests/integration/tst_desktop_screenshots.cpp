/*
 * Checks that screenshot names as desktops write them in several languages are recognised both by
 * the starter rule and by the source application derived from the name. Each row supplies a
 * language and a file name, from which an in-memory record is made with its source filled in by
 * the name recognition. That record is then put through an engine in the row's language, first
 * with the starter rule and then with a rule on the source application.
 */
#include "engine/rule_engine.h"
#include "model/zavik_localizer.h"
#include "scanning/source_application.h"

#include <QTest>

namespace {

// Nothing is created on disk: the source is derived from the path alone. It must be set here,
// because the rule on the source application reads this field of the record.
FileRecord screenshot(const QString &name)
{
    FileRecord file;
    file.url = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures/") + name);
    file.name = name;
    file.fileExtension = QStringLiteral("png");
    file.category = FileCategory::images;
    file.folderURL = QUrl::fromLocalFile(QStringLiteral("/home/user/Pictures"));
    file.sourceApplication = SourceApplication::filenameSourceHint(file.url.toLocalFile());
    return file;
}

} // namespace

// A desktop names its screenshots in its own language. In every language Zavik speaks, the starter screenshot
// rule takes them by name, and the recognition by name makes the desktop's tool their source, which the
// screenshot pipeline's source-application condition looks for: both read one list of names.
class TestDesktopScreenshots : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void inEveryLanguage_data()
    {
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("name");
        using L = ZavikLanguage;
        // The names differ in more than the word: spaces or underscores, dashed or compact dates,
        // a comma after the Korean word. The two French rows differ only in the apostrophe,
        // typographic or straight, and both must be recognised.
        const QList<std::pair<L, QString>> names{
            {L::english, "Screenshot from 2026-12-17 05-40-12.png"},
            {L::english, "Screenshot_20261217_054012.png"},
            {L::simplifiedChinese, "截图 2026-12-17 10-00-00.png"},
            {L::simplifiedChinese, "屏幕截图_20261217_100000.png"},
            {L::japanese, "スクリーンショット 2026-12-17 10.00.00.png"},
            {L::korean, "스크린샷, 2026-12-17 10-00-00.png"},
            {L::french, "Capture d’écran du 2026-12-17 10-00-00.png"},
            {L::french, "Capture d'écran du 2026-12-17 10-00-00.png"},
            {L::german, "Bildschirmfoto vom 2026-12-17 05-40-12.png"},
            {L::german, "Bildschirmfoto_20261217_054012.png"},
            {L::italian, "Schermata del 2026-12-17 10-00-00.png"},
            {L::spanish, "Captura de pantalla de 2026-12-17 10-00-00.png"},
        };
        // Twelve names, ten of them not English, give 22 rows, because each of those ten adds an
        // English name under its own language.
        for (const auto &[language, name] : names) {
            QTest::addRow("%s", qPrintable(name)) << language << name;
            // Whatever Zavik's language, a desktop left in English names its screenshots in English.
            if (language != L::english)
                QTest::addRow("%s, English desktop", qPrintable(zavik::rawValue(language)))
                    << language << QStringLiteral("Screenshot from 2026-12-17 05-40-12.png");
        }
    }

    void inEveryLanguage()
    {
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, name);
        const FileRecord file = screenshot(name);
        // Looked up in the system language and not the row's, because the recognition by name is
        // given no language either. Both sides therefore agree whatever locale the test runs in.
        const QString desktopTool = ZavikLocalizer::phrase(QStringLiteral("系统截图"), ZavikLanguage::system);
        QCOMPARE(file.sourceApplication, desktopTool);

        const RuleEngine engine({}, {}, {}, language);
        // Relies on the screenshot rule being the first starter rule; reordering the starter rules
        // would make this test a different one.
        const RuleEngine::CompiledRule starter = engine.compile(OrganizationRule::starterRules(language).first());
        QVERIFY(engine.matches(file, engine.evaluationContext(file), starter));

        OrganizationRule bySource;
        bySource.conditionKind = RuleConditionKind::sourceApplication;
        // One condition value holds several application names, separated by commas. The desktop
        // tool's name is added to the built-in ones since it depends on the language.
        bySource.conditionValue = (BuiltInRuleDefaults::screenshotApplications() + QStringList{desktopTool})
                                      .join(QStringLiteral(", "));
        const RuleEngine::CompiledRule sourceRule = engine.compile(bySource);
        QVERIFY(engine.matches(file, engine.evaluationContext(file), sourceRule));
    }
};

QTEST_GUILESS_MAIN(TestDesktopScreenshots)
#include "tst_desktop_screenshots.moc"
