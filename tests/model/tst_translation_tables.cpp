#include "model/phrase_format.h"
#include "model/rule_kinds.h"
#include "model/translation_table_check.h"
#include "model/zavik_localizer.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

using namespace zavik;
using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ZavikLanguage)
// Declared before any test column names it: a later declaration is a redefinition in optimised builds.
Q_DECLARE_METATYPE(PhraseRow)

namespace {

PhraseRow fullRow(const char16_t *key, const char16_t *text)
{
    return {key, text, key, text, text, text, text, text, text};
}

QString joined(const QStringList &defects)
{
    return defects.join(QLatin1Char('\n'));
}

} // namespace

class TestTranslationTables : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // These run over whatever rows the compiled tables hold.
    void phraseTableIsSound()
    {
        QVERIFY(!phraseTableRows().empty());
        QVERIFY2(phraseTableDefects(phraseTableRows()).isEmpty(),
                 qPrintable(joined(phraseTableDefects(phraseTableRows()))));
        QVERIFY2(phrasePlaceholderDefects(phraseTableRows()).isEmpty(),
                 qPrintable(joined(phrasePlaceholderDefects(phraseTableRows()))));
    }

    // Besides those four, only keys that name a macOS facility show other Chinese words on Linux.
    void chineseDisplayDiffersOnlyInFourRowsAndMacWords()
    {
        const QSet<QString> differing{QStringLiteral("全选待确认方案"), QStringLiteral("添加本地标签"),
                                      QStringLiteral("命中后停止"), QStringLiteral("继续匹配后续规则")};
        const QRegularExpression macWords(
            QStringLiteral("菜单栏|访达|Finder|iCloud|Mac|系统设置|完全磁盘访问|Dock|LaunchAgent|launchctl|DMG"));
        for (const PhraseRow &row : phraseTableRows()) {
            const QString key = QString::fromUtf16(row.key);
            if (!row.zhHans || QString::fromUtf16(row.zhHans) == key) continue;
            QVERIFY2(differing.contains(key) || key.contains(macWords), qPrintable(key));
        }
    }

    void phraseTableIsComplete()
    {
        int rows = 0, twoLanguageRows = 0, formatKeys = 0;
        for (const PhraseRow &row : phraseTableRows()) {
            ++rows;
            const QString key = QString::fromUtf16(row.key);
            if (key.contains(QLatin1String("%@")) || key.contains(QLatin1String("%d"))) ++formatKeys;
            QVERIFY2(row.en && row.zhHans, qPrintable(key));
            const int others = bool(row.ja) + bool(row.ko) + bool(row.fr) + bool(row.de) + bool(row.it) + bool(row.es);
            QVERIFY2(others == 0 || others == 6, qPrintable(key)); // all eight languages, or English and Chinese only
            if (others == 0) ++twoLanguageRows;
        }
        // Every phrase the views and services use, the rule-health warnings the analyser adds and the texts
        // services hand out.
        QCOMPARE(rows, 846);
        QCOMPARE(twoLanguageRows, 2);
        QCOMPARE(formatKeys, 176);
    }

    // The editor's menus and lists show every kind by its stored title: each needs its eight languages.
    void everyKindTitleIsTranslated()
    {
        QSet<QString> translated;
        for (const PhraseRow &row : phraseTableRows())
            if (row.de) translated.insert(QString::fromUtf16(row.key));
        QStringList missing;
        const auto check = [&](const auto &titles) {
            for (const char *title : titles)
                if (!translated.contains(QString::fromUtf8(title))) missing.append(QString::fromUtf8(title));
        };
        check(CaseTable<RuleConditionKind>::rawValues);
        check(CaseTable<RuleActionKind>::rawValues);
        check(CaseTable<RuleMatchMode>::rawValues);
        check(CaseTable<RuleConflictStrategy>::rawValues);
        QVERIFY2(missing.isEmpty(), qPrintable(joined(missing)));
    }

    void phraseSpotChecks_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("text");

        QTest::newRow("dry run stays") << QStringLiteral("Dry Run") << ZavikLanguage::japanese
                                       << QStringLiteral("Dry Run");
        QTest::newRow("app sweep two-language")
            << QStringLiteral("应用清扫") << ZavikLanguage::german << QStringLiteral("App Sweep");
        QTest::newRow("select all zh display")
            << QStringLiteral("全选待确认方案") << ZavikLanguage::simplifiedChinese << QStringLiteral("全选");
        QTest::newRow("later rules de") << QStringLiteral("继续匹配后续规则") << ZavikLanguage::german
                                        << QStringLiteral("Weitere Regeln prüfen");
        QTest::newRow("package name kept")
            << QStringLiteral("Zavik 规则包") << ZavikLanguage::korean << QStringLiteral("Zavik Rule Package");
        QTest::newRow("condition kind en")
            << QStringLiteral("超过创建天数") << ZavikLanguage::english << QStringLiteral("Created Over Days Ago");
        QTest::newRow("scan trigger en") << QStringLiteral("后台复查") << ZavikLanguage::english
                                         << QStringLiteral("Background Review");
        QTest::newRow("manual only en") << QStringLiteral("仅限手动执行") << ZavikLanguage::english
                                        << QStringLiteral("Manual execution only");
        QTest::newRow("archive en") << QStringLiteral("归档") << ZavikLanguage::english << QStringLiteral("Archive");
        QTest::newRow("version es") << QStringLiteral("版本 %@ · Halvenor") << ZavikLanguage::spanish
                                    << QStringLiteral("Versión %@ · Halvenor");
        QTest::newRow("no row") << QStringLiteral("没有这一行") << ZavikLanguage::french << QStringLiteral("没有这一行");
    }

    void phraseSpotChecks()
    {
        QFETCH(QString, key);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, text);
        QCOMPARE(ZavikLocalizer::phrase(key, language), text);
    }

    // Counts read as one take the singular in every language that has one; the others keep one form.
    void pluralRows_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        const QString folders = QStringLiteral("发现 %d 个空文件夹");
        QTest::newRow("en one") << folders << ZavikLanguage::english << 1 << QStringLiteral("1 empty folder found");
        QTest::newRow("en many") << folders << ZavikLanguage::english << 3 << QStringLiteral("3 empty folders found");
        QTest::newRow("en none") << folders << ZavikLanguage::english << 0 << QStringLiteral("0 empty folders found");
        QTest::newRow("de one") << folders << ZavikLanguage::german << 1 << QStringLiteral("1 leerer Ordner gefunden");
        QTest::newRow("de many") << folders << ZavikLanguage::german << 2 << QStringLiteral("2 leere Ordner gefunden");
        QTest::newRow("fr none") << folders << ZavikLanguage::french << 0 << QStringLiteral("0 dossier vide trouvé");
        QTest::newRow("fr many") << folders << ZavikLanguage::french << 2 << QStringLiteral("2 dossiers vides trouvés");
        QTest::newRow("it one") << folders << ZavikLanguage::italian << 1 << QStringLiteral("1 cartella vuota trovata");
        QTest::newRow("es many") << folders << ZavikLanguage::spanish << 5
                                 << QStringLiteral("5 carpetas vacías encontradas");
        QTest::newRow("ja one form")
            << folders << ZavikLanguage::japanese << 1
            << ZavikLocalizer::phrase(folders, ZavikLanguage::japanese).replace(u"%d"_s, u"1"_s);
        QTest::newRow("zh one form") << folders << ZavikLanguage::simplifiedChinese << 1
                                     << QStringLiteral("发现 1 个空文件夹");
        QTest::newRow("ko one form") << folders << ZavikLanguage::korean << 1
                                     << ZavikLocalizer::phrase(folders, ZavikLanguage::korean).replace(u"%d"_s, u"1"_s);
        QTest::newRow("review en one") << QStringLiteral("%d 个待复查操作") << ZavikLanguage::english << 1
                                       << QStringLiteral("1 operation to review");
        QTest::newRow("undo de one") << QStringLiteral("已撤销 %d 个文件") << ZavikLanguage::german << 1
                                     << QStringLiteral("Aufräumen für 1 Datei widerrufen");
        QTest::newRow("collisions en one") << QStringLiteral("%d 个目标会重名") << ZavikLanguage::english << 1
                                           << QStringLiteral("1 destination will collide");
        QTest::newRow("rules es one") << QStringLiteral("%d 条规则，%d 条启用") << ZavikLanguage::spanish << 1
                                      << QStringLiteral("1 regla, 1 activada");
    }

    void pluralRows()
    {
        QFETCH(QString, key);
        QFETCH(ZavikLanguage, language);
        QFETCH(int, count);
        QFETCH(QString, text);
        const int arguments = int(phrasePlaceholders(key).placeholders.size());
        QCOMPARE(ZavikLocalizer::phrase(key, language, QVariantList(arguments, count)), text);
    }

    // No plural choice may be shown as written: every one in the table has a count to follow.
    void everyPluralChoiceHasItsCount()
    {
        for (const PhraseRow &row : phraseTableRows())
            for (const char16_t *cell : row.columns())
                if (cell)
                    for (const PhrasePluralChoice &choice : phrasePlaceholders(QString::fromUtf16(cell)).choices)
                        QVERIFY2(choice.argument >= 0, qPrintable(QString::fromUtf16(row.key)));
    }

    void keyTableIsSound()
    {
        QVERIFY2(keyTableDefects(keyTableRows()).isEmpty(), qPrintable(joined(keyTableDefects(keyTableRows()))));
    }

    void phraseDefectsAreCaught_data()
    {
        QTest::addColumn<QList<PhraseRow>>("rows");
        QTest::addColumn<QString>("defect");
        const PhraseRow good = fullRow(u"好", u"Good");
        QTest::newRow("repeated key") << QList<PhraseRow>{good, fullRow(u"好", u"Fine")} << "\"好\": repeated key";
        QTest::newRow("empty key") << QList<PhraseRow>{fullRow(u"", u"x")} << "a row has an empty key";
        PhraseRow emptyText = good;
        emptyText.de = u"";
        QTest::newRow("empty text") << QList<PhraseRow>{emptyText} << "\"好\": empty de text";
        const PhraseRow noEnglish{u"好", nullptr, u"好", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        QTest::newRow("no English") << QList<PhraseRow>{noEnglish} << "\"好\": no English or Simplified-Chinese text";
        PhraseRow partial = good;
        partial.it = nullptr;
        QTest::newRow("seven languages") << QList<PhraseRow>{partial}
                                         << "\"好\": 7 languages, neither two nor all eight";
    }

    void phraseDefectsAreCaught()
    {
        QFETCH(QList<PhraseRow>, rows);
        QFETCH(QString, defect);
        QVERIFY2(phraseTableDefects(rows).contains(defect), qPrintable(joined(phraseTableDefects(rows))));
    }

    void soundRowsPass()
    {
        const QList<PhraseRow> rows{
            fullRow(u"好", u"Good"),
            {u"清理", u"Clean", u"清理", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
            fullRow(u"%d 个监控，%d 个白名单", u"%1$d watched, %2$d allowed"),
        };
        QVERIFY2(phraseTableDefects(rows).isEmpty(), qPrintable(joined(phraseTableDefects(rows))));
        QVERIFY2(phrasePlaceholderDefects(rows).isEmpty(), qPrintable(joined(phrasePlaceholderDefects(rows))));
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("translation");
        QTest::addColumn<bool>("sound");
        QTest::newRow("same order") << "%@，另有 %d 个条件"
                                    << "%@, plus %d more conditions" << true;
        QTest::newRow("reordered by position") << "%@ · 共 %d 个"
                                               << "%2$d items · %1$@" << true;
        QTest::newRow("numbered in order") << "%@ %d"
                                           << "%1$@ %2$d" << true;
        QTest::newRow("none") << "全选"
                              << "Select All" << true;
        QTest::newRow("plain ones reordered") << "%@ · 共 %d 个"
                                              << "%d items · %@" << false;
        QTest::newRow("one missing") << "%@ · 共 %d 个"
                                     << "%@ items" << false;
        QTest::newRow("one extra") << "共 %d 个"
                                   << "%d of %d" << false;
        QTest::newRow("mixed plain and numbered") << "%@ %@"
                                                  << "%2$@ %@" << false;
        QTest::newRow("position used twice") << "%@ %@"
                                             << "%1$@ %1$@" << false;
        QTest::newRow("position out of range") << "%@ %@"
                                               << "%1$@ %3$@" << false;
        QTest::newRow("kind changed") << "第 %d 步"
                                      << "Step %@" << false;
        QTest::newRow("unknown form") << "%@"
                                      << "%@ %s" << false;
        QTest::newRow("percent sign kept") << "100%% %@"
                                           << "%@ 100%%" << true;
        QTest::newRow("plural choice after its count") << "发现 %d 个文件"
                                                       << "%d %{file|files} found" << true;
        QTest::newRow("plural choice before its count") << "%d 个文件"
                                                        << "%{One file|Files}: %d" << true;
        QTest::newRow("plural choice without a count") << "%@ 个文件"
                                                       << "%@ %{file|files}" << false;
    }

    void placeholders()
    {
        QFETCH(QString, key);
        QFETCH(QString, translation);
        QFETCH(bool, sound);
        const QString defect = placeholderDefect(key, translation);
        QVERIFY2(defect.isEmpty() == sound, qPrintable(defect));
    }

    void keyDefectsAreCaught()
    {
        QList<KeyRow> rows(keyTableRows().begin(), keyTableRows().end());
        rows[1].key = rows[0].key; // dashboard twice, rules missing
        rows[2].ko = nullptr;
        rows[3].fr = u"";
        rows.removeLast();
        const QStringList defects = keyTableDefects(rows);
        QVERIFY2(defects.contains(QStringLiteral("53 rows for 54 keys")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("dashboard: row 1 is out of key order")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("organize: no ko text")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("history: no fr text")), qPrintable(joined(defects)));
    }
};

QTEST_GUILESS_MAIN(TestTranslationTables)
#include "tst_translation_tables.moc"
