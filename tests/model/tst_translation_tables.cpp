/*
 * Checks the compiled translation tables and the functions that find faults in them. One group of
 * tests walks the real rows for completeness, placeholders, plural choices and a steady form of
 * address; another feeds broken rows to the defect functions, so that an empty defect list from
 * the real tables means something. A third group asks ZavikLocalizer for finished texts in given
 * languages and counts. Phrases are looked up by their Chinese source text, so changing a key
 * means changing its row as well.
 */
#include "model/phrase_format.h"
#include "model/rule_kinds.h"
#include "model/translation_table_check.h"
#include "model/zavik_localizer.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <array>
#include <functional>

using namespace zavik;
using namespace Qt::StringLiterals;

// The language is a column type in several data functions below, which QTest::addColumn() accepts
// only for a declared meta-type.
Q_DECLARE_METATYPE(ZavikLanguage)
// Declared before any test column names it: a later declaration is a redefinition in optimised builds.
Q_DECLARE_METATYPE(PhraseRow)

namespace {

// A phrase as each language reads it for a count, "#" standing for the count: the form for a count read
// as one and the form for any other count. Simplified Chinese, Japanese and Korean have one form.
struct CountedPhrase {
    // Goes into the data row's name, so a failure tells which phrase it was.
    const char *name;
    QString key;
    // Builds the argument list for one count. A phrase may take the count twice, between other
    // texts or as typed text, so a plain number would not do.
    std::function<QVariantList(int count)> arguments;
    std::array<std::pair<QString, QString>, 8> texts; // en, zh-Hans, ja, ko, fr, de, it, es
};

// For texts that do not change with the count: both forms are the same, so the expected text is
// right whichever form is picked.
std::pair<QString, QString> oneForm(const QString &text)
{
    return {text, text};
}

// Gives the same count to each of several placeholders: counts(5, 2) is the list 5, 5.
QVariantList counts(int count, int times)
{
    return QVariantList(times, count);
}

const QList<CountedPhrase> &countedPhraseTable()
{
    // Built on the first call and kept, so the returned reference stays valid. In "scan" one count
    // fills two placeholders and both nouns must change with it: English has "1 file" and "1
    // duplicate group", then "2 files" and "2 duplicate groups". A few nouns are the same in both
    // numbers, such as German "Ordner" and Italian "file" and "app", and use oneForm() although
    // their language has a plural.
    static const QList<CountedPhrase> phrases{
        {"trash", u"后台正在自动倾倒废纸篓 %d 项"_s, [](int n) { return counts(n, 1); },
         {{{u"Emptying # item from Trash in the background"_s, u"Emptying # items from Trash in the background"_s},
           oneForm(u"后台正在自动倾倒废纸篓 # 项"_s),
           oneForm(u"バックグラウンドでゴミ箱の # 項目を削除中"_s),
           oneForm(u"백그라운드에서 휴지통 항목 #개를 비우는 중"_s),
           {u"Vidage de # élément de la Corbeille en arrière-plan"_s,
            u"Vidage de # éléments de la Corbeille en arrière-plan"_s},
           {u"# Objekt wird im Hintergrund aus dem Papierkorb entfernt"_s,
            u"# Objekte werden im Hintergrund aus dem Papierkorb entfernt"_s},
           {u"Svuotamento di # elemento dal Cestino in background"_s,
            u"Svuotamento di # elementi dal Cestino in background"_s},
           {u"Vaciando # elemento de la Papelera en segundo plano"_s,
            u"Vaciando # elementos de la Papelera en segundo plano"_s}}}},
        {"scan", u"%@完成 · 已扫描 %d 个文件 · 发现 %d 组重复 · %@"_s,
         [](int n) { return QVariantList{u"Scan"_s, n, n, u"9:41"_s}; },
         {{{u"Scan complete · scanned # file · found # duplicate group · 9:41"_s,
            u"Scan complete · scanned # files · found # duplicate groups · 9:41"_s},
           oneForm(u"Scan完成 · 已扫描 # 个文件 · 发现 # 组重复 · 9:41"_s),
           oneForm(u"Scan完了 · # 件スキャン · 重複 # グループ · 9:41"_s),
           oneForm(u"Scan 완료 · 파일 #개 스캔 · 중복 #그룹 발견 · 9:41"_s),
           {u"Scan · terminé · # fichier analysé · # groupe de doublons · 9:41"_s,
            u"Scan · terminé · # fichiers analysés · # groupes de doublons · 9:41"_s},
           {u"Scan fertig · # Datei gescannt · # Duplikatgruppe · 9:41"_s,
            u"Scan fertig · # Dateien gescannt · # Duplikatgruppen · 9:41"_s},
           {u"Scan · completato · # file scansionato · # gruppo duplicato · 9:41"_s,
            u"Scan · completato · # file scansionati · # gruppi duplicati · 9:41"_s},
           {u"Scan · completado · # archivo analizado · # grupo duplicado · 9:41"_s,
            u"Scan · completado · # archivos analizados · # grupos duplicados · 9:41"_s}}}},
        {"app sweep", u"应用清扫发现 %d 个应用的支持文件残留"_s, [](int n) { return counts(n, 1); },
         {{{u"App Sweep found support file residuals for # app"_s, u"App Sweep found support file residuals for # apps"_s},
           oneForm(u"应用清扫发现 # 个应用的支持文件残留"_s),
           oneForm(u"App Sweep で # 個のアプリのサポートファイルの残りが見つかりました"_s),
           oneForm(u"앱 정리에서 #개 앱의 지원 파일 잔여물을 찾았습니다"_s),
           {u"App Sweep a trouvé des fichiers de support résiduels pour # app"_s,
            u"App Sweep a trouvé des fichiers de support résiduels pour # apps"_s},
           {u"App Sweep hat Reste von Supportdateien für # App gefunden"_s,
            u"App Sweep hat Reste von Supportdateien für # Apps gefunden"_s},
           oneForm(u"App Sweep ha trovato file di supporto residui per # app"_s),
           {u"App Sweep encontró archivos de soporte residuales de # app"_s,
            u"App Sweep encontró archivos de soporte residuales de # apps"_s}}}},
        {"whitelist drop", u"已添加 %d 个白名单文件夹"_s, [](int n) { return counts(n, 1); },
         {{{u"Added # whitelisted folder"_s, u"Added # whitelisted folders"_s},
           oneForm(u"已添加 # 个白名单文件夹"_s),
           oneForm(u"ホワイトリストにフォルダを # 個追加しました"_s),
           oneForm(u"화이트리스트 폴더 #개를 추가함"_s),
           {u"# dossier ajouté à la liste blanche"_s, u"# dossiers ajoutés à la liste blanche"_s},
           oneForm(u"# Ordner zur Whitelist hinzugefügt"_s),
           {u"# cartella aggiunta alla whitelist"_s, u"# cartelle aggiunte alla whitelist"_s},
           {u"# carpeta añadida a la lista blanca"_s, u"# carpetas añadidas a la lista blanca"_s}}}},
        // The user types the number of days: it reaches the phrase as text.
        {"typed days", u"最近 %@ 天内修改"_s, [](int n) { return QVariantList{QString::number(n)}; },
         {{{u"Modified within the last # day"_s, u"Modified within the last # days"_s},
           oneForm(u"最近 # 天内修改"_s),
           oneForm(u"過去 # 日以内に変更"_s),
           oneForm(u"최근 #일 이내 수정됨"_s),
           {u"Modifié il y a moins de # jour"_s, u"Modifié il y a moins de # jours"_s},
           {u"vor weniger als # Tag geändert"_s, u"vor weniger als # Tagen geändert"_s},
           {u"Modificato da meno di # giorno"_s, u"Modificato da meno di # giorni"_s},
           {u"Modificado hace menos de # día"_s, u"Modificado hace menos de # días"_s}}}},
        {"folder card", u"%d 个文件"_s, [](int n) { return counts(n, 1); },
         {{{u"# file"_s, u"# files"_s},
           oneForm(u"# 个文件"_s),
           oneForm(u"# 個のファイル"_s),
           oneForm(u"파일 #개"_s),
           {u"# fichier"_s, u"# fichiers"_s},
           {u"# Datei"_s, u"# Dateien"_s},
           oneForm(u"# file"_s),
           {u"# archivo"_s, u"# archivos"_s}}}},
    };
    return phrases;
}

// Makes a row with all eight languages, so a test can spoil one cell and know the rest is
// complete. The Simplified-Chinese cell repeats the key and the other seven share one text. The
// row holds pointers and copies no text, so pass string literals.
PhraseRow fullRow(const char16_t *key, const char16_t *text)
{
    return {key, text, key, text, text, text, text, text, text};
}

// Puts each defect on its own line, for the message of a failed check.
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
        // An empty table has no defects, so without this the two checks below would pass having
        // looked at nothing.
        QVERIFY(!phraseTableRows().empty());
        QVERIFY2(phraseTableDefects(phraseTableRows()).isEmpty(),
                 qPrintable(joined(phraseTableDefects(phraseTableRows()))));
        QVERIFY2(phrasePlaceholderDefects(phraseTableRows()).isEmpty(),
                 qPrintable(joined(phrasePlaceholderDefects(phraseTableRows()))));
    }

    // Besides those four, only keys that name a macOS facility show other Chinese words on Linux; a key's
    // trailing "..." is shown as "…".
    void chineseDisplayDiffersOnlyInFourRowsAndMacWords()
    {
        // Rows whose Chinese text was given other words than the key without naming a macOS
        // facility. A new difference of this kind fails until its key is added here.
        const QSet<QString> differing{QStringLiteral("全选待确认方案"), QStringLiteral("添加本地标签"),
                                      QStringLiteral("命中后停止"), QStringLiteral("继续匹配后续规则")};
        // One of these words anywhere in the key is enough to allow a different Chinese text.
        const QRegularExpression macWords(
            QStringLiteral("菜单栏|访达|Finder|iCloud|Mac|系统设置|完全磁盘访问|Dock|LaunchAgent|launchctl|DMG|Bundle ID"));
        for (const PhraseRow &row : phraseTableRows()) {
            const QString key = QString::fromUtf16(row.key);
            QString shownKey = key;
            // Turns "检查更新..." into "检查更新…" before comparing, so that the ellipsis alone does not
            // count as a difference.
            if (shownKey.endsWith(u"..."_s)) shownKey.replace(shownKey.size() - 3, 3, u"…"_s);
            // A row without Chinese is passed over here; phraseTableIsComplete() reports it.
            if (!row.zhHans || QString::fromUtf16(row.zhHans) == shownKey) continue;
            QVERIFY2(differing.contains(key) || key.contains(macWords), qPrintable(key));
        }
    }

    void phraseTableIsComplete()
    {
        int rows = 0, twoLanguageRows = 0, formatKeys = 0;
        for (const PhraseRow &row : phraseTableRows()) {
            ++rows;
            const QString key = QString::fromUtf16(row.key);
            // Counts keys, not placeholders: a key with both "%@" and "%d" adds one.
            if (key.contains(QLatin1String("%@")) || key.contains(QLatin1String("%d"))) ++formatKeys;
            QVERIFY2(row.en && row.zhHans, qPrintable(key));
            // Each pointer counts as 1 when the text is there, so a full row gives 6 and a partly
            // translated one something from 1 to 5, which fails below.
            const int others = bool(row.ja) + bool(row.ko) + bool(row.fr) + bool(row.de) + bool(row.it) + bool(row.es);
            QVERIFY2(others == 0 || others == 6, qPrintable(key)); // all eight languages, or English and Chinese only
            if (others == 0) ++twoLanguageRows;
        }
        // Every phrase the views and services use, the rule-health warnings the analyser adds and the texts
        // services hand out.
        QCOMPARE(rows, 959);
        // The totals are exact on purpose. Adding or removing a row, or giving a key its first
        // placeholder, means changing these numbers too, so a row cannot vanish unnoticed.
        QCOMPARE(twoLanguageRows, 2);
        QCOMPARE(formatKeys, 228);
    }

    // The editor's menus and lists show every kind by its stored title: each needs its eight languages.
    void everyKindTitleIsTranslated()
    {
        QSet<QString> translated;
        // German stands for the six further languages: phraseTableIsComplete() makes sure that a
        // row has all of them or none.
        for (const PhraseRow &row : phraseTableRows())
            if (row.de) translated.insert(QString::fromUtf16(row.key));
        QStringList missing;
        // Takes any list type, as each CaseTable has its own list of titles. Missing titles are
        // collected, so one run names them all.
        const auto check = [&](const auto &titles) {
            for (const char *title : titles)
                if (!translated.contains(QString::fromUtf8(title))) missing.append(QString::fromUtf8(title));
        };
        // The stored titles serve as phrase keys, so a new case in one of these four enums fails
        // here until the table has a row for it.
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
        // The text for Simplified Chinese comes from the row and not from the key: the key is
        // longer than what is shown.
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
        // A key without a row comes back unchanged, whatever the language.
        QTest::newRow("no row") << QStringLiteral("没有这一行") << ZavikLanguage::french << QStringLiteral("没有这一行");
        // German statuses end in the ellipsis character, as its other "…" statuses do.
        QTest::newRow("status under way de")
            << QStringLiteral("%@中...") << ZavikLanguage::german << QStringLiteral("%@ läuft…");
        // Japanese writes the full-width colon after 例, as in its other examples.
        QTest::newRow("tag example ja") << QStringLiteral("例如 Red, Work, 客户") << ZavikLanguage::japanese
                                        << QStringLiteral("例：赤, 仕事, 顧客");
        QTest::newRow("megabyte fr") << QStringLiteral("MB") << ZavikLanguage::french << QStringLiteral("Mo");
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
        // One key serves most rows, so the differences between them come from the language and the
        // count alone.
        const QString folders = QStringLiteral("发现 %d 个空文件夹");
        QTest::newRow("en one") << folders << ZavikLanguage::english << 1 << QStringLiteral("1 empty folder found");
        QTest::newRow("en many") << folders << ZavikLanguage::english << 3 << QStringLiteral("3 empty folders found");
        QTest::newRow("en none") << folders << ZavikLanguage::english << 0 << QStringLiteral("0 empty folders found");
        QTest::newRow("de one") << folders << ZavikLanguage::german << 1 << QStringLiteral("1 leerer Ordner gefunden");
        QTest::newRow("de many") << folders << ZavikLanguage::german << 2 << QStringLiteral("2 leere Ordner gefunden");
        // French uses the singular for 0, where English has "0 empty folders found".
        QTest::newRow("fr none") << folders << ZavikLanguage::french << 0 << QStringLiteral("0 dossier vide trouvé");
        QTest::newRow("fr many") << folders << ZavikLanguage::french << 2 << QStringLiteral("2 dossiers vides trouvés");
        QTest::newRow("it one") << folders << ZavikLanguage::italian << 1 << QStringLiteral("1 cartella vuota trovata");
        QTest::newRow("es many") << folders << ZavikLanguage::spanish << 5
                                 << QStringLiteral("5 carpetas vacías encontradas");
        // The expected text is the table's own phrase with the number put in. This checks that
        // nothing but the number changes, and leaves the wording to the table.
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
                                     << QStringLiteral("1 Datei zurückgeholt");
        QTest::newRow("collisions en one") << QStringLiteral("%d 个目标会重名") << ZavikLanguage::english << 1
                                           << QStringLiteral("1 destination will collide");
        // Both placeholders receive 1, so each of the two words has to take its singular.
        QTest::newRow("rules es one") << QStringLiteral("%d 条规则，%d 条启用") << ZavikLanguage::spanish << 1
                                      << QStringLiteral("1 regla, 1 activada");
    }

    void pluralRows()
    {
        QFETCH(QString, key);
        QFETCH(ZavikLanguage, language);
        QFETCH(int, count);
        QFETCH(QString, text);
        // Gives every placeholder in the key the same count. "%d 条规则，%d 条启用" has two, so a count
        // of 1 becomes the list 1, 1.
        const int arguments = int(phrasePlaceholders(key).placeholders.size());
        QCOMPARE(ZavikLocalizer::phrase(key, language, QVariantList(arguments, count)), text);
    }

    // Each phrase over counts that read as none, one, two and several, in every language.
    void countedPhrases_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QVariantList>("arguments");
        QTest::addColumn<QString>("text");
        for (const CountedPhrase &phrase : countedPhraseTable()) {
            for (const ZavikLanguage language : allCases<ZavikLanguage>()) {
                // The system setting has no texts of its own, and the index below has no place for
                // it.
                if (language == ZavikLanguage::system) continue;
                // The texts stand in the order of the language enum, and the minus one makes up
                // for the skipped system case: a language at position 1 reads texts[0]. Reordering
                // the enum without reordering every row would compare against the wrong language.
                const auto &[one, other] = phrase.texts[std::size_t(casePosition(language) - 1)];
                // 0 and 1 are where the languages part; 2 and 5 show that any larger count reads
                // alike.
                for (const int count : {0, 1, 2, 5}) {
                    // French reads none as one; the others only one.
                    const bool readsAsOne = count == 1 || (count == 0 && language == ZavikLanguage::french);
                    // A copy, because replace() below changes the string in place and the table is
                    // shared by all rows.
                    QString text = readsAsOne ? one : other;
                    // Phrase, language and count together keep the row names distinct over 6
                    // phrases, 8 languages and 4 counts, which is 192 rows.
                    QTest::addRow("%s %s %d", phrase.name, qPrintable(rawValue(language)), count)
                        << phrase.key << language << phrase.arguments(count)
                        << text.replace(u'#', QString::number(count));
                }
            }
        }
    }

    void countedPhrases()
    {
        QFETCH(QString, key);
        QFETCH(ZavikLanguage, language);
        QFETCH(QVariantList, arguments);
        QFETCH(QString, text);
        QCOMPARE(ZavikLocalizer::phrase(key, language, arguments), text);
    }

    // A count the source phrase measures ("%d 个文件", "%d 项") names something English counts: its
    // English text chooses the noun by the count. These few read without a noun after the number.
    void everyCountedNounChoosesItsForm()
    {
        // Whole keys, compared exactly: rewording one of these phrases means changing it here as
        // well.
        const QSet<QString> withoutNoun{u"已选 %d 项 · %@"_s, u"%d 个监控，%d 个白名单"_s, u"%d 条被安全策略阻止"_s,
                                        u"已生成“%@”规则的 %d 个 Dry Run 方案"_s, u"确认此文件夹的全部 %d 项"_s};
        // Matches a count followed by one of four Chinese measure words, with or without a space
        // between, so "%d 个文件" is looked at and "%d 天" is not.
        static const QRegularExpression measured(u"%d ?(个|项|条|组)"_s);
        QStringList missing;
        for (const PhraseRow &row : phraseTableRows()) {
            const QString key = QString::fromUtf16(row.key);
            if (!key.contains(measured) || withoutNoun.contains(key)) continue;
            // One plural choice anywhere in the English text is enough, even when the key has two
            // counts.
            if (phrasePlaceholders(QString::fromUtf16(row.en)).choices.isEmpty()) missing.append(key);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(joined(missing)));
    }

    // The German texts speak to the user one way: informally, with "du".
    void germanAddressesTheUserInformally()
    {
        // "Sie" opening a sentence may be "they"; anywhere else, and "Ihnen", "Ihr…", it is the formal "you".
        static const QRegularExpression formal(u"(?<![.!?]\\s)(?<!^)\\bSie\\b|\\b(Ihnen|Ihre?[mnrs]?)\\b"_s);
        // Collects every hit from both tables before failing, so one run lists all the texts to
        // change.
        QStringList formalTexts;
        for (const PhraseRow &row : phraseTableRows())
            if (row.de && QString::fromUtf16(row.de).contains(formal)) formalTexts.append(QString::fromUtf16(row.de));
        // Phrase rows may leave out German and are tested for it above; key rows must have it, and
        // keyTableIsSound() checks that.
        for (const KeyRow &row : keyTableRows())
            if (QString::fromUtf16(row.de).contains(formal)) formalTexts.append(QString::fromUtf16(row.de));
        QVERIFY2(formalTexts.isEmpty(), qPrintable(joined(formalTexts)));
    }

    // The French texts speak to the user one way: with "vous", and commands in its form ("Choisissez").
    void frenchAddressesTheUserFormally()
    {
        // Both tables are gathered first because the commands are learned from all the texts
        // before any single text is judged.
        QStringList texts;
        for (const PhraseRow &row : phraseTableRows())
            if (row.fr) texts.append(QString::fromUtf16(row.fr));
        for (const KeyRow &row : keyTableRows())
            texts.append(QString::fromUtf16(row.fr));
        // Without this option \w and \b know only ASCII letters, and a word with an accent, such
        // as "Sélectionnez", would be cut in two.
        constexpr auto unicodeWords = QRegularExpression::UseUnicodePropertiesOption;
        // The tu form of each command the table gives in the vous form: "Utilise" for "Utilisez", "Choisis"
        // for "Choisissez". Only a sentence's first word is taken for one: elsewhere "choisis" is "chosen".
        static const QRegularExpression command(u"\\b(\\w{3,})ez\\b"_s, unicodeWords);
        // Filled from the table itself, so a newly used command is covered without a list to
        // maintain. The three letters required before "ez" keep out short words such as "chez" and
        // "nez".
        QSet<QString> informalCommands;
        for (const QString &text : std::as_const(texts))
            for (const QRegularExpressionMatch &match : command.globalMatch(text)) {
                // "Utilisez" leaves "utilis" and gets an "e": "utilise". "Choisissez" leaves
                // "choisiss", which ends in "iss" and loses one letter: "choisis". Lower case lets
                // a capitalised first word match later.
                const QString stem = match.captured(1).toLower();
                informalCommands.insert(stem.endsWith(u"iss"_s) ? stem.chopped(1) : stem + u'e');
            }
        // The pronouns count as whole words only, so "ton" is not found inside "bouton".
        static const QRegularExpression informal(u"\\b(tu|toi|ton|ta|tes|te)\\b|\\bt’"_s,
                                                 unicodeWords | QRegularExpression::CaseInsensitiveOption);
        // Either a word such as "vous" or a longer word ending in "ez" marks a text as speaking to
        // the user formally.
        static const QRegularExpression formal(u"\\b(vous|votre|vos|\\w{3,}ez)\\b"_s,
                                               unicodeWords | QRegularExpression::CaseInsensitiveOption);
        // Captures the first word of the text and the first one after a closing mark, colon or
        // semicolon followed by white space.
        static const QRegularExpression opening(u"(?:^|[.!?:;]\\s+)(\\w+)"_s, unicodeWords);
        QStringList mixed;
        for (const QString &text : std::as_const(texts)) {
            // A pronoun such as "tu" is enough on its own, with no formal word needed beside it.
            if (text.contains(informal)) mixed.append(text);
            if (!text.contains(formal)) continue; // "Supprime les éléments…" says what Zavik does
            // Reports a text that mixes the forms: in "Choisis un dossier. Vous pouvez continuer."
            // the opening word is a known tu form and "vous" is present. A text may be listed
            // twice, which does no harm as only an empty list passes.
            for (const QRegularExpressionMatch &match : opening.globalMatch(text))
                if (informalCommands.contains(match.captured(1).toLower())) mixed.append(text);
        }
        QVERIFY2(mixed.isEmpty(), qPrintable(joined(mixed)));
    }

    // No plural choice may be shown as written: every one in the table has a count to follow.
    void everyPluralChoiceHasItsCount()
    {
        // Looks at each language's cell, not just English, since every translation chooses its
        // plurals for itself. Two-language rows have null cells, which are skipped.
        for (const PhraseRow &row : phraseTableRows())
            for (const char16_t *cell : row.columns())
                if (cell)
                    for (const PhrasePluralChoice &choice : phrasePlaceholders(QString::fromUtf16(cell)).choices)
                        QVERIFY2(choice.argument >= 0, qPrintable(QString::fromUtf16(row.key)));
    }

    void keyTableIsSound()
    {
        // The rows of this table are identified by key and order, so it has defect rules of its
        // own.
        QVERIFY2(keyTableDefects(keyTableRows()).isEmpty(), qPrintable(joined(keyTableDefects(keyTableRows()))));
    }

    void phraseDefectsAreCaught_data()
    {
        QTest::addColumn<QList<PhraseRow>>("rows");
        QTest::addColumn<QString>("defect");
        const PhraseRow good = fullRow(u"好", u"Good");
        QTest::newRow("repeated key") << QList<PhraseRow>{good, fullRow(u"好", u"Fine")} << "\"好\": repeated key";
        QTest::newRow("empty key") << QList<PhraseRow>{fullRow(u"", u"x")} << "a row has an empty key";
        // A changed copy of a sound row, so the expected defect has a single cause. A null pointer
        // means the language is left out; an empty string is a text that says nothing, and is
        // reported differently.
        PhraseRow emptyText = good;
        emptyText.de = u"";
        QTest::newRow("empty text") << QList<PhraseRow>{emptyText} << "\"好\": empty de text";
        const PhraseRow noEnglish{u"好", nullptr, u"好", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        QTest::newRow("no English") << QList<PhraseRow>{noEnglish} << "\"好\": no English or Simplified-Chinese text";
        // Taking one language away leaves seven, which is neither of the two allowed shapes.
        PhraseRow partial = good;
        partial.it = nullptr;
        QTest::newRow("seven languages") << QList<PhraseRow>{partial}
                                         << "\"好\": 7 languages, neither two nor all eight";
        // Only the German text is spoiled on purpose, but fullRow() also copies the key with its
        // three dots into the Chinese cell.
        PhraseRow threeDots = fullRow(u"检查更新...", u"Check for Updates…");
        threeDots.de = u"Nach Updates suchen...";
        QTest::newRow("three dots") << QList<PhraseRow>{threeDots}
                                    << "\"检查更新...\": de text ends with \"...\", not \"…\"";
    }

    void phraseDefectsAreCaught()
    {
        QFETCH(QList<PhraseRow>, rows);
        QFETCH(QString, defect);
        // Looks for the expected defect among those found and does not ask for it to be the only
        // one, since a broken row may break more than one rule.
        QVERIFY2(phraseTableDefects(rows).contains(defect), qPrintable(joined(phraseTableDefects(rows))));
    }

    void soundRowsPass()
    {
        // The counterpart of the rows above: allowed shapes that must raise no defect. They
        // include a row with just English and Chinese, and placeholders written with positions.
        const QList<PhraseRow> rows{
            fullRow(u"好", u"Good"),
            {u"清理", u"Clean", u"清理", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
            fullRow(u"%d 个监控，%d 个白名单", u"%1$d watched, %2$d allowed"),
            // A key names its phrase as the code does; only what is shown must end with "…".
            {u"检查更新...", u"Check for Updates…", u"检查更新…", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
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
        // A position names the argument, so the translation may put the second one first.
        QTest::newRow("reordered by position") << "%@ · 共 %d 个"
                                               << "%2$d items · %1$@" << true;
        QTest::newRow("numbered in order") << "%@ %d"
                                           << "%1$@ %2$d" << true;
        QTest::newRow("none") << "全选"
                              << "Select All" << true;
        // Plain placeholders take the arguments in turn, so here "%d" would be handed the text and
        // "%@" the number.
        QTest::newRow("plain ones reordered") << "%@ · 共 %d 个"
                                              << "%d items · %@" << false;
        QTest::newRow("one missing") << "%@ · 共 %d 个"
                                     << "%@ items" << false;
        QTest::newRow("one extra") << "共 %d 个"
                                   << "%d of %d" << false;
        QTest::newRow("mixed plain and numbered") << "%@ %@"
                                                  << "%2$@ %@" << false;
        // Using the first argument twice leaves the second one without a place, although the
        // number of placeholders agrees.
        QTest::newRow("position used twice") << "%@ %@"
                                             << "%1$@ %1$@" << false;
        QTest::newRow("position out of range") << "%@ %@"
                                               << "%1$@ %3$@" << false;
        QTest::newRow("kind changed") << "第 %d 步"
                                      << "Step %@" << false;
        QTest::newRow("unknown form") << "%@"
                                      << "%@ %s" << false;
        // "%%" is a literal percent sign and takes no argument, so it may move past a placeholder.
        QTest::newRow("percent sign kept") << "100%% %@"
                                           << "%@ 100%%" << true;
        QTest::newRow("plural choice after its count") << "发现 %d 个文件"
                                                       << "%d %{file|files} found" << true;
        // The choice takes no argument of its own and may stand before the number it follows, so
        // one "%d" in the key still matches one in the translation.
        QTest::newRow("plural choice before its count") << "%d 个文件"
                                                        << "%{One file|Files}: %d" << true;
        QTest::newRow("plural choice counting a typed number") << "最近 %@ 天"
                                                               << "last %@ %{day|days}" << true;
        // Beside a number it is given: the choice counts that number.
        QTest::newRow("label beside a count") << "文件"
                                              << "%{file|files}" << true;
    }

    void placeholders()
    {
        QFETCH(QString, key);
        QFETCH(QString, translation);
        QFETCH(bool, sound);
        const QString defect = placeholderDefect(key, translation);
        // An empty string means no defect. Comparing it with the expected answer lets one check
        // serve both the sound and the faulty rows.
        QVERIFY2(defect.isEmpty() == sound, qPrintable(defect));
    }

    void keyDefectsAreCaught()
    {
        // A copy of the real table, to be damaged in several ways at once. The edits are at the
        // start and the removal is at the end, so they do not hide each other.
        QList<KeyRow> rows(keyTableRows().begin(), keyTableRows().end());
        rows[1].key = rows[0].key; // dashboard twice, rules missing
        // The places are tied to the key order: row 2 is "organize" and row 3 is "history", as the
        // messages below expect.
        rows[2].ko = nullptr;
        rows[3].fr = u"";
        // Leaves 53 rows for 54 keys. A key added to the table changes both numbers in the
        // expected message.
        rows.removeLast();
        const QStringList defects = keyTableDefects(rows);
        QVERIFY2(defects.contains(QStringLiteral("53 rows for 54 keys")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("dashboard: row 1 is out of key order")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("organize: no ko text")), qPrintable(joined(defects)));
        QVERIFY2(defects.contains(QStringLiteral("history: no fr text")), qPrintable(joined(defects)));
    }
};

// Needs no display, as the texts are checked without any widget.
QTEST_GUILESS_MAIN(TestTranslationTables)
#include "tst_translation_tables.moc"
