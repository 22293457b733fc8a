// No text Zavik shows names a macOS facility: on Linux the user has a tray, a file manager, the desktop's
// settings, this computer and a sync folder.

#include "model/key_table_rows.h"
#include "model/phrase_table_rows.h"

#include <QRegularExpression>
#include <QTest>

#include <array>

namespace {

// A term as a whole word in Latin script, whatever letters (of any script) stand around it.
QString word(const QString &term)
{
    // The lookarounds test the neighbours without consuming them. "Finderに" matches because に is
    // not a Latin letter, while "Mac" in "machine" does not, because an "h" follows. Only A to Z
    // count as letters here, so digits and accented letters also end a word.
    return QStringLiteral("(?<![A-Za-z])") + term + QStringLiteral("(?![A-Za-z])");
}

// Names of facilities, in every language.
const QStringList brandTerms = {word(QStringLiteral("Finder")), QStringLiteral("Spotlight"),
                                QStringLiteral("iCloud"),       QStringLiteral("macOS"),
                                word(QStringLiteral("Mac")),    QStringLiteral("Launchpad"),
                                QStringLiteral("FSEvent"),      QStringLiteral("LaunchAgent"),
                                QStringLiteral("launchctl"),    QStringLiteral("App Support")};
// Each language's own words for them, in the table's column order: en, zh-Hans, ja, ko, fr, de, it, es.
const std::array<QStringList, 8> languageTerms = {{
    {QStringLiteral("menu bar"), QStringLiteral("the Dock"), QStringLiteral("System Settings"),
     QStringLiteral("System Preferences"), QStringLiteral("Full Disk Access"), QStringLiteral("Login Items")},
    {QStringLiteral("菜单栏"), QStringLiteral("访达"), QStringLiteral("程序坞"), QStringLiteral("系统设置"),
     QStringLiteral("系统偏好"), QStringLiteral("完全磁盘访问"), word(QStringLiteral("Dock"))},
    {QStringLiteral("メニューバー"), QStringLiteral("システム設定"), QStringLiteral("フルディスクアクセス"),
     word(QStringLiteral("Dock"))},
    {QStringLiteral("메뉴 막대"), QStringLiteral("시스템 설정"), QStringLiteral("전체 디스크"),
     word(QStringLiteral("Dock"))},
    {QStringLiteral("barre des menus"), QStringLiteral("Réglages Système"), QStringLiteral("accès complet au disque"),
     word(QStringLiteral("Dock"))},
    {QStringLiteral("Menüleiste"), QStringLiteral("Systemeinstellungen"), QStringLiteral("Festplattenvollzugriff"),
     word(QStringLiteral("Dock"))},
    {QStringLiteral("barra dei menu"), QStringLiteral("Impostazioni di Sistema"),
     QStringLiteral("accesso completo al disco"), word(QStringLiteral("Dock"))},
    {QStringLiteral("barra de menús"), QStringLiteral("Ajustes del Sistema"), QStringLiteral("acceso total al disco"),
     word(QStringLiteral("Dock"))},
}};

// The column indexes the array unchecked and must be 0 to 7, in the order given above the table.
QRegularExpression termsOf(int column)
{
    // The terms are joined as regex source, unescaped, because some already contain lookarounds; a
    // new term with special characters would have to be escaped. "|" binds weakest, so each
    // lookaround applies to its own term only.
    return QRegularExpression(QStringList(brandTerms + languageTerms[column]).join(u'|'),
                              QRegularExpression::CaseInsensitiveOption);
}

// "key [column]: text" for each rendering of `rows` that names a facility.
template <typename Row, typename KeyText> QStringList findings(std::span<const Row> rows, KeyText keyText)
{
    QStringList found;
    // Eight is the number of languages in languageTerms, and columns() must offer as many entries
    // in the same order.
    for (int column = 0; column < 8; ++column) {
        // Built once per column, outside the row loop, since the pattern depends on the language
        // alone.
        const QRegularExpression terms = termsOf(column);
        for (const Row &row : rows) {
            const char16_t *text = row.columns()[column];
            // A null entry has no text to search. It is passed over, so this check says nothing
            // about absent translations.
            if (!text) continue;
            const QString rendering = QString::fromUtf16(text);
            // One match is enough to report a rendering: a text naming two facilities gives one
            // finding, showing the first.
            if (const QRegularExpressionMatch match = terms.match(rendering); match.hasMatch())
                found.append(QStringLiteral("%1 [%2] names \"%3\": %4")
                                 .arg(keyText(row))
                                 .arg(column)
                                 .arg(match.captured(), rendering));
        }
    }
    return found;
}

} // namespace

class TestPlatformWording : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Tests the patterns themselves. An empty list of findings in the table checks below means
    // something only if the terms do match what they should and leave ordinary words alone.
    void termsAreFound_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("names");
        // Column 2 is Japanese; the name is followed directly by kana, with no space to mark the
        // end of the word.
        QTest::newRow("Finder in Japanese") << 2 << "Finderに表示" << true;
        QTest::newRow("Mac before Hangul") << 3 << "이 Mac에만 저장" << true;
        // Matching ignores case, so the listed "menu bar" also finds the title-case form.
        QTest::newRow("menu bar, other case") << 0 << "Pin to Menu Bar" << true;
        // "andocken" contains "dock", but with letters on both sides, so the whole-word term for
        // column 5 rejects it.
        QTest::newRow("German dock word") << 5 << "Links andocken" << false;
        // English lists "the Dock" with its article and not the bare word, because "Dock Left" is
        // an ordinary command for a sidebar.
        QTest::newRow("English sidebar docking") << 0 << "Dock Left" << false;
        QTest::newRow("the Dock") << 0 << "after quitting from the Dock" << true;
        // "Mac" must not match at the start of "machine", even though case is ignored.
        QTest::newRow("machine") << 0 << "this machine" << false;
        // Shares its first two characters with the listed "系统设置" and "系统偏好", but only a complete
        // term counts.
        QTest::newRow("tray") << 1 << "系统托盘" << false;
        QTest::newRow("launch agent before Hangul") << 3 << "LaunchAgent가 설치되어" << true;
        QTest::newRow("App Support in German") << 5 << "Schreibtisch, App Support und" << true;
        QTest::newRow("the background service") << 0 << "The background service is not installed." << false;
    }
    // Uses the same termsOf as the table checks, so a change to the terms is tried on these
    // samples too.
    void termsAreFound()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, names);
        QCOMPARE(termsOf(column).match(text).hasMatch(), names);
    }

    // Goes through the phrase rows in all eight columns and labels each finding with the phrase's
    // key text.
    void noPhraseNamesAMacFacility()
    {
        const QStringList found =
            findings(phraseTableRows(), [](const PhraseRow &row) { return QString::fromUtf16(row.key); });
        // The findings are joined into one message, so a single failing run lists every offending
        // rendering and not just the first.
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    void noKeyTextNamesAMacFacility()
    {
        // The key is an enum value without a text of its own here, so findings show its number.
        const QStringList found =
            findings(keyTableRows(), [](const KeyRow &row) { return QString::number(int(row.key)); });
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlatformWording)
#include "tst_platform_wording.moc"
