#include "model/system_languages.h"
#include "model/zavik_localizer.h"

#include <QTest>

#include <thread>

using namespace zavik;

Q_DECLARE_METATYPE(ZavikLanguage)
Q_DECLARE_METATYPE(ZavikLocalizationKey)

namespace {

const QString lineBreakKey = QStringLiteral("以下目录来自 Zavik 之外，确认后才会扫描：\n%@");

// A fake session: environment variables, Qt's interface languages and the current locale's name.
void installSystem(const QVariantMap &environment, const QStringList &uiLanguages, const QString &currentLocale)
{
    setSystemLanguageSource({
        [=] {
            return preferredLanguagesFrom([&](const char *name) { return environment.value(name).toString(); },
                                          uiLanguages);
        },
        [=] { return currentLocale; },
    });
}

void installPreferred(const QStringList &preferred)
{
    installSystem({}, preferred, QStringLiteral("C"));
}

} // namespace

class TestZavikLocalizer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before any other lookup in this process, so the tables are built under concurrent first use.
    void concurrentFirstLookups()
    {
        QList<QString> results(16);
        std::vector<std::thread> threads;
        for (qsizetype at = 0; at < results.size(); ++at) {
            threads.emplace_back([&results, at] {
                results[at] = ZavikLocalizer::phrase(QStringLiteral("全选待确认方案"), ZavikLanguage::french) +
                              ZavikLocalizer::text(ZavikLocalizationKey::ok, ZavikLanguage::korean);
            });
        }
        for (std::thread &thread : threads)
            thread.join();
        for (const QString &result : std::as_const(results))
            QCOMPARE(result, QStringLiteral("Tout sélectionner확인"));
    }

    void cleanup() { setSystemLanguageSource({}); }

    void languageForIdentifier_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<ZavikLanguage>("expected");
        using enum ZavikLanguage;
        QTest::newRow("zh-Hant-TW") << "zh-Hant-TW" << simplifiedChinese;
        QTest::newRow("ZH-hans") << "ZH-hans" << simplifiedChinese;
        QTest::newRow("zh") << "zh" << simplifiedChinese;
        QTest::newRow("ja_JP") << "ja_JP" << japanese;
        QTest::newRow("ko-KR") << "ko-KR" << korean;
        QTest::newRow("fr-CA") << "fr-CA" << french;
        QTest::newRow("de") << "de" << german;
        QTest::newRow("it_IT") << "it_IT" << italian;
        QTest::newRow("es-419") << "es-419" << spanish;
        QTest::newRow("en-GB") << "en-GB" << english;
        QTest::newRow("pt-BR") << "pt-BR" << english;
        QTest::newRow("id") << "id" << english;
        QTest::newRow("empty") << "" << english;
        QTest::newRow("C") << "C" << english;
        // Three-letter codes that merely start like one of ours are other languages.
        QTest::newRow("kok-IN") << "kok-IN" << english;
        QTest::newRow("frr") << "frr" << english;
        QTest::newRow("jam") << "jam" << english;
        QTest::newRow("deu") << "deu" << english;
    }

    void languageForIdentifier()
    {
        QFETCH(QString, identifier);
        QFETCH(ZavikLanguage, expected);
        QCOMPARE(ZavikLocalizer::language(identifier), expected);
    }

    void systemResolution_data()
    {
        QTest::addColumn<QVariantMap>("environment");
        QTest::addColumn<QStringList>("uiLanguages");
        QTest::addColumn<QString>("currentLocale");
        QTest::addColumn<ZavikLanguage>("expected");
        QTest::addColumn<QString>("expectedLocale");
        using enum ZavikLanguage;
        const QString c = QStringLiteral("C");
        QTest::newRow("zh-Hant-TW") << QVariantMap{} << QStringList{"zh-Hant-TW"} << c << simplifiedChinese
                                    << "zh-Hant-TW";
        QTest::newRow("LANG=zh_CN.UTF-8")
            << QVariantMap{{"LANG", "zh_CN.UTF-8"}} << QStringList{} << c << simplifiedChinese << "zh-CN";
        QTest::newRow("LC_MESSAGES=ja_JP")
            << QVariantMap{{"LC_MESSAGES", "ja_JP"}} << QStringList{} << c << japanese << "ja-JP";
        QTest::newRow("only the first counts")
            << QVariantMap{} << QStringList{"pt-BR", "fr-FR"} << c << english << "pt-BR";
        QTest::newRow("fr-CA, en-US") << QVariantMap{} << QStringList{"fr-CA", "en-US"} << c << french << "fr-CA";
        QTest::newRow("empty list, locale it-IT") << QVariantMap{} << QStringList{} << "it-IT" << italian << "it-IT";
        QTest::newRow("empty list, C locale") << QVariantMap{} << QStringList{} << c << english << "C";
        QTest::newRow("kok-IN") << QVariantMap{} << QStringList{"kok-IN"} << c << english << "kok-IN";
        QTest::newRow("LANGUAGE=frr") << QVariantMap{{"LANGUAGE", "frr"}} << QStringList{"de-DE"} << c << english
                                      << "frr";
        QTest::newRow("LANG=jam_JM.UTF-8")
            << QVariantMap{{"LANG", "jam_JM.UTF-8"}} << QStringList{} << c << english << "jam-JM";
        QTest::newRow("LANGUAGE=de_CH:fr") << QVariantMap{{"LANGUAGE", "de_CH:fr"}, {"LANG", "en_US.UTF-8"}}
                                           << QStringList{"en-US"} << c << german << "de-CH";
        QTest::newRow("LANG=it_IT.UTF-8")
            << QVariantMap{{"LANG", "it_IT.UTF-8"}} << QStringList{"en-US"} << c << italian << "it-IT";
        QTest::newRow("LC_ALL=C is no entry")
            << QVariantMap{{"LC_ALL", "C"}, {"LANG", "ko_KR.UTF-8"}} << QStringList{} << c << korean << "ko-KR";
        QTest::newRow("POSIX, then Qt's list")
            << QVariantMap{{"LANG", "POSIX"}} << QStringList{"C", "es-MX"} << c << spanish << "es-MX";
        QTest::newRow("modifier stripped")
            << QVariantMap{{"LANG", "de_AT.ISO-8859-15@euro"}} << QStringList{} << c << german << "de-AT";
    }

    void systemResolution()
    {
        QFETCH(QVariantMap, environment);
        QFETCH(QStringList, uiLanguages);
        QFETCH(QString, currentLocale);
        QFETCH(ZavikLanguage, expected);
        QFETCH(QString, expectedLocale);
        installSystem(environment, uiLanguages, currentLocale);
        QCOMPARE(ZavikLocalizer::resolvedLanguage(ZavikLanguage::system), expected);
        QCOMPARE(localeIdentifier(ZavikLanguage::system), expectedLocale);
    }

    void fixedLanguagesResolveToThemselves()
    {
        installPreferred({QStringLiteral("ja-JP")});
        for (ZavikLanguage language : allCases<ZavikLanguage>()) {
            if (language == ZavikLanguage::system) continue;
            QCOMPARE(ZavikLocalizer::resolvedLanguage(language), language);
            QCOMPARE(localeIdentifier(language), rawValue(language));
        }
    }

    void preferredLanguagesKeepOrderWithoutRepeats()
    {
        const QVariantMap environment{{"LANGUAGE", ":de_CH::fr:de_CH"}, {"LC_ALL", ""}, {"LANG", "fr.UTF-8"}};
        const QStringList preferred = preferredLanguagesFrom(
            [&](const char *name) { return environment.value(name).toString(); }, {"en-US", "de-CH"});
        QCOMPARE(preferred, (QStringList{"de-CH", "fr", "en-US"}));
    }

    void systemIsAskedOnEveryLookup()
    {
        installPreferred({QStringLiteral("ko-KR")});
        QCOMPARE(ZavikLocalizer::text(ZavikLocalizationKey::ok, ZavikLanguage::system), QStringLiteral("확인"));
        installPreferred({QStringLiteral("zh-Hans-CN")});
        QCOMPARE(ZavikLocalizer::text(ZavikLocalizationKey::ok, ZavikLanguage::system), QStringLiteral("好"));
    }

    void phraseFallbacks_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("expected");
        using enum ZavikLanguage;
        QTest::newRow("eight languages, Chinese display") << "全选待确认方案" << simplifiedChinese << "全选";
        QTest::newRow("eight languages, English") << "全选待确认方案" << english << "Select All";
        QTest::newRow("eight languages, Spanish") << "全选待确认方案" << spanish << "Seleccionar todo";
        QTest::newRow("Chinese display differs") << "命中后停止" << simplifiedChinese << "停止后续规则";
        QTest::newRow("two languages, Korean") << "应用清扫" << korean << "App Sweep";
        QTest::newRow("two languages, Chinese") << "应用清扫" << simplifiedChinese << "应用清扫";
        QTest::newRow("Dry Run, Japanese") << "Dry Run" << japanese << "Dry Run";
        QTest::newRow("no row") << "没有这一行" << english << "没有这一行";
        QTest::newRow("empty") << "" << french << "";
        QTest::newRow("three full stops, no row") << "检查中..." << english << "检查中...";
        QTest::newRow("line break missing") << "以下目录来自 Zavik 之外，确认后才会扫描：%@" << english
                                            << "以下目录来自 Zavik 之外，确认后才会扫描：%@";
        QTest::newRow("not trimmed") << "手动扫描 " << english << "手动扫描 ";
        QTest::newRow("case-sensitive") << "dry run" << german << "dry run";
        QTest::newRow("without full stop") << "Zavik 后台运行已启动" << english << "Zavik background run started";
        QTest::newRow("with full stop") << "Zavik 后台运行已启动。" << english << "Zavik background run started.";
        QTest::newRow("English term kept") << "Zavik 规则包" << italian << "Zavik Rule Package";
    }

    void phraseFallbacks()
    {
        QFETCH(QString, source);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, expected);
        QCOMPARE(ZavikLocalizer::phrase(source, language), expected);
    }

    void rowsFoundOnlyByTheirExactKey()
    {
        // Their texts are not fixed here, only that they have rows.
        QVERIFY(ZavikLocalizer::phrase(lineBreakKey, ZavikLanguage::english) != lineBreakKey);
        QVERIFY(ZavikLocalizer::phrase(QStringLiteral("检查中…"), ZavikLanguage::english) != QStringLiteral("检查中…"));
    }

    void systemPhraseUsesPreferredLanguage()
    {
        installPreferred({QStringLiteral("de-CH")});
        QCOMPARE(ZavikLocalizer::phrase(QStringLiteral("全选待确认方案"), ZavikLanguage::system),
                 QStringLiteral("Alle auswählen"));
    }

    void keyTexts_data()
    {
        QTest::addColumn<ZavikLocalizationKey>("key");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("expected");
        using enum ZavikLanguage;
        using K = ZavikLocalizationKey;
        QTest::newRow("ok, Chinese") << K::ok << simplifiedChinese << "好";
        QTest::newRow("ok, Korean") << K::ok << korean << "확인";
        QTest::newRow("ok, French") << K::ok << french << "OK";
        QTest::newRow("dashboard, English") << K::dashboard << english << "Overview";
        QTest::newRow("organize, Spanish") << K::organize << spanish << "Informe";
        QTest::newRow("filterBackground, German") << K::filterBackground << german << "Protokolle";
        QTest::newRow("openSettings, Italian") << K::openSettings << italian << "Apri";
        QTest::newRow("scheduledHourly, German") << K::scheduledHourly << german << "1 Std.";
        QTest::newRow("stopZavik, Japanese") << K::stopZavik << japanese << "Zavik を停止";
        QTest::newRow("outcomeInterrupted, Chinese") << K::outcomeInterrupted << simplifiedChinese << "中断";
    }

    void keyTexts()
    {
        QFETCH(ZavikLocalizationKey, key);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, expected);
        QCOMPARE(ZavikLocalizer::text(key, language), expected);
    }

    void everyKeyHasTextInEveryLanguage()
    {
        for (ZavikLocalizationKey key : allCases<ZavikLocalizationKey>()) {
            for (ZavikLanguage language : allCases<ZavikLanguage>()) {
                const QString text = ZavikLocalizer::text(key, language);
                QVERIFY2(!text.isEmpty() && text != rawValue(key),
                         qPrintable(rawValue(key) + QLatin1Char('/') + rawValue(language)));
            }
        }
    }

    void formattedPhrases_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("expected");
        using enum ZavikLanguage;
        QTest::newRow("translated, then formatted")
            << "%@，另有 %d 个条件" << german << QVariantList{"Name enthält „a“", 3}
            << "Name enthält „a“, plus 3 weitere Bedingungen";
        QTest::newRow("integers without grouping")
            << "条件组 %d · %@" << german << QVariantList{12345, "Alle"} << "Bedingungsgruppe 12345 · Alle";
        QTest::newRow("four arguments") << "%@完成 · 已扫描 %d 个文件 · 发现 %d 组重复 · %@" << english
                                        << QVariantList{"Scan", 1200, 4, "3 MB"}
                                        << "Scan complete · scanned 1200 files · found 4 duplicate groups · 3 MB";
        QTest::newRow("no row, still formatted") << "共 %d 个" << english << QVariantList{5} << "共 5 个";
        QTest::newRow("too few arguments")
            << "条件组 %d · %@" << english << QVariantList{2} << "Condition Group 2 · %@";
        QTest::newRow("line break kept") << lineBreakKey << simplifiedChinese << QVariantList{"/home/a/Inbox"}
                                         << "以下目录来自 Zavik 之外，确认后才会扫描：\n/home/a/Inbox";
    }

    void formattedPhrases()
    {
        QFETCH(QString, source);
        QFETCH(ZavikLanguage, language);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, expected);
        QCOMPARE(ZavikLocalizer::phrase(source, language, arguments), expected);
    }

    void systemFormatsWithPreferredLocale()
    {
        // Resolved to English for the text, but numbers follow the preferred identifier itself.
        installPreferred({QStringLiteral("ar-EG")});
        QCOMPARE(ZavikLocalizer::phrase(QStringLiteral("条件组 %d · %@"), ZavikLanguage::system, {12, "x"}),
                 QStringLiteral("Condition Group ") + QLocale(QStringLiteral("ar-EG")).toString(12) +
                     QStringLiteral(" · x"));
    }

    void constructionFromRawValues()
    {
        QCOMPARE(caseFromRaw<ZavikLanguage>(QStringLiteral("system")), ZavikLanguage::system);
        QCOMPARE(caseFromRaw<ZavikLanguage>(QStringLiteral("zh-Hans")), ZavikLanguage::simplifiedChinese);
        for (const char *text : {"zh-hans", "EN", "english", "", " en"})
            QVERIFY2(!caseFromRaw<ZavikLanguage>(QString::fromUtf8(text)), text);
        QCOMPARE(caseFromRaw<ZavikLocalizationKey>(QStringLiteral("stopZavik")), ZavikLocalizationKey::stopZavik);
        QVERIFY(!caseFromRaw<ZavikLocalizationKey>(QStringLiteral("Dashboard")));
    }
};

QTEST_GUILESS_MAIN(TestZavikLocalizer)
#include "tst_zavik_localizer.moc"
