/*
 * Checks how RuleEngine decides whether a file matches an organising rule or is covered by an
 * exclusion. Small builders make a file record, a condition, a group, a rule and an engine with a
 * frozen clock; each test then compiles the rule or exclusions, builds an evaluation context for
 * the file and compares the engine's answer with a table row or a fixed expectation. A theme that
 * runs through the rows is a third outcome beside hit and miss: a condition whose value cannot be
 * used decides nothing, so neither it nor its negation holds. The tests share no mutable state,
 * since each one builds its own engine and records, and several also require the match explanation
 * to agree with the plain match.
 */
#include "engine/rule_engine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The clock that the engine reads and the base for every file date here. Because both sides use
// the same instant, rows can probe a day cutoff to the exact second.
const QDateTime fixedNow(QDate(2026, 5, 10), QTime(12, 0), Qt::UTC);

// Called without arguments, it gives an engine with no indexed content, tags or duplicates, so
// only the record itself can make a condition hold. The clock is passed as a callable that returns
// fixedNow, which keeps the day conditions independent of when the test runs.
RuleEngine engine(const ContentSearchIndex &content = {}, const QHash<QUrl, QStringList> &tags = {},
                  const QSet<QUrl> &duplicates = {})
{
    return RuleEngine(content, tags, duplicates, ZavikLanguage::simplifiedChinese, [] { return fixedNow; });
}

QUrl fileURL(const QString &path)
{
    return QUrl::fromLocalFile(path);
}

// The default file is a 2048-byte PDF in the documents category, modified three days before
// fixedNow. It has no creation date, tags or source application; a test that needs them must set
// them itself.
FileRecord record(const QString &path = QStringLiteral("/w/Docs/Report.pdf"))
{
    FileRecord file;
    file.url = fileURL(path);
    file.name = path.section(QLatin1Char('/'), -1);
    // The test for a dot is needed because section() with index -1 returns the whole string when
    // the separator is absent: a name "README" would otherwise get the extension "readme".
    // "Report.PDF" gives "pdf".
    file.fileExtension =
        file.name.contains(QLatin1Char('.')) ? file.name.section(QLatin1Char('.'), -1).toLower() : QString();
    file.category = FileCategory::documents;
    file.byteSize = 2048;
    file.modifiedAt = fixedNow.addDays(-3);
    // The watched folder is "/w" whatever the path is, so a test that depends on the folder must
    // replace it, as the link and context tests do.
    file.folderURL = fileURL(QStringLiteral("/w"));
    return file;
}

// Every call draws a new id, so two conditions built from the same kind and value still carry
// different ids.
RuleCondition condition(RuleConditionKind kind, const QString &value, bool negated = false)
{
    return RuleCondition{QUuid::createUuid(), kind, value, negated};
}

// Fills only the primary condition, which lives in the rule's own fields. Further conditions,
// groups and negation are added by the caller afterwards.
OrganizationRule rule(RuleConditionKind kind, const QString &value, RuleMatchMode mode = RuleMatchMode::all)
{
    OrganizationRule rule;
    rule.name = QStringLiteral("r");
    rule.conditionKind = kind;
    rule.conditionValue = value;
    rule.matchMode = mode;
    return rule;
}

// An empty list is accepted and is used on purpose, since a group without conditions has its own
// expected outcome.
RuleConditionGroup group(RuleMatchMode mode, QList<RuleCondition> conditions)
{
    return RuleConditionGroup{QUuid::createUuid(), mode, std::move(conditions)};
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs a slot once for each row that
// the slot of the same name with the suffix _data adds. The column names and types there must
// agree with the QFETCH lines in the test, because they are matched at run time.
class TestRuleMatching : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a condition kind, the text as typed and the values expected after splitting.
    // The kind matters because separators differ: patterns keep bars and bracketed commas, and
    // single-valued kinds are not split at all.
    void splitsConditionValues_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QStringList>("values");
        using K = RuleConditionKind;
        // Splits at the comma, the full-width semicolon and the bar, then drops the leading dots.
        // The capitals of "PDF" survive, so ignoring case is left to the matching step.
        QTest::newRow("extensions, every separator")
            << K::fileExtension << QStringLiteral(".PDF,.jpg；png|txt") << QStringList{"PDF", "jpg", "png", "txt"};
        // Only dots at the two ends are stripped, however many there are: "..tar.gz." becomes
        // "tar.gz".
        QTest::newRow("inner dot of an extension stays")
            << K::fileExtension << QStringLiteral("..tar.gz.") << QStringList{"tar.gz"};
        QTest::newRow("full-width comma, semicolon, line breaks")
            << K::nameContains << QStringLiteral("a，b;c\nd\re") << QStringList{"a", "b", "c", "d", "e"};
        QTest::newRow("doubled bar") << K::nameContains << QStringLiteral("a||b") << QStringList{"a", "b"};
        QTest::newRow("full-width bar is no separator")
            << K::nameContains << QStringLiteral("a｜b") << QStringList{"a｜b"};
        QTest::newRow("spaces and slashes stay inside")
            << K::folderPathContains << QStringLiteral(" Work/2024 Q1 ") << QStringList{"Work/2024 Q1"};
        // The bar is alternation in a pattern, so splitting there would turn one pattern into two.
        QTest::newRow("pattern keeps its bar") << K::nameMatchesRegex << QStringLiteral("a|b") << QStringList{"a|b"};
        QTest::newRow("patterns split at a comma")
            << K::nameMatchesRegex << QStringLiteral("^a, b$") << QStringList{"^a", "b$"};
        // The comma in {3,5} belongs to the repetition, while the one after "$" separates two
        // patterns. Splitting at both would leave "^[a-z]{3" and "5}\.txt$", which are different
        // patterns.
        QTest::newRow("counted repetition stays whole")
            << K::nameMatchesRegex << QStringLiteral("^[a-z]{3,5}\\.txt$, b") << QStringList{"^[a-z]{3,5}\\.txt$", "b"};
        // A "]" directly after "[" or "[^" is a literal member and does not close the class. So
        // "[]a,]" and "[^],]" each run to their second "]" and keep their comma; the splits fall
        // at the full-width semicolon after "x" and at the comma before "y".
        QTest::newRow("separators inside a class stay")
            << K::nameMatchesRegex << QStringLiteral("[,;，]x；[]a,]|[^],], y")
            << QStringList{"[,;，]x", "[]a,]|[^],]", "y"};
        // The "]" that ends "[:alpha:]" closes only the named class, so the comma after it is
        // still inside the outer brackets.
        QTest::newRow("named class inside a class")
            << K::nameMatchesRegex << QStringLiteral("[[:alpha:],]+, z") << QStringList{"[[:alpha:],]+", "z"};
        // The backslash stays in the value together with the separator it protects, so the pattern
        // text reaches the regular expression unchanged.
        QTest::newRow("escaped separator stays")
            << K::nameMatchesRegex << QStringLiteral("a\\,b, c\\;d") << QStringList{"a\\,b", "c\\;d"};
        // An unclosed "[" or "{" hides commas only up to the end of its line. That limits a typing
        // mistake to one pattern: "c" on the third line still comes out as a value of its own.
        QTest::newRow("a line break ends an unclosed bracket")
            << K::nameMatchesRegex << QStringLiteral("([a-z, b\n{2,\nc") << QStringList{"([a-z, b", "{2,", "c"};
        // Braces mean nothing in a plain name search, so here the comma does split.
        QTest::newRow("braces do not bind other kinds")
            << K::nameContains << QStringLiteral("x{1,3}") << QStringList{"x{1", "3}"};
        QTest::newRow("blank") << K::nameContains << QStringLiteral(" \n\t　 ") << QStringList{};
        QTest::newRow("no-break spaces trimmed")
            << K::nameContains << QStringLiteral("\u00a0a\u00a0,\u3000b") << QStringList{"a", "b"};
        // A size takes one number, so the text is trimmed but not split. "10,20" then fails as a
        // number instead of being read as 10 or 20.
        QTest::newRow("single-valued keeps separators")
            << K::largerThanMB << QStringLiteral(" 10,20 ") << QStringList{"10,20"};
        QTest::newRow("duplicate value stays") << K::nameContains << QStringLiteral("a,a") << QStringList{"a", "a"};
        QTest::newRow("letter case stays")
            << K::category << QStringLiteral("文档|Images") << QStringList{"文档", "Images"};
    }

    void splitsConditionValues()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, raw);
        QFETCH(QStringList, values);
        QCOMPARE(RuleEngine::conditionValues(kind, raw), values);
    }

    // Four entries go in and two come out: the disabled one is dropped, and so is " ,| ", which
    // holds only separators and blanks. An index into the compiled list is therefore not an index
    // into the source list.
    void compilesExclusions()
    {
        const RuleEngine e = engine();
        const QList<ExclusionRule> exclusions{
            {QUuid::createUuid(), true, ExclusionKind::folderPath, QStringLiteral("  ~/Archive/Old/ ")},
            {QUuid::createUuid(), false, ExclusionKind::folderPath, QStringLiteral("/disabled")},
            {QUuid::createUuid(), true, ExclusionKind::fileExtension, QStringLiteral(".zip|.rar")},
            {QUuid::createUuid(), true, ExclusionKind::nameContains, QStringLiteral(" ,| ")},
        };
        const auto compiled = e.compile(exclusions);
        QCOMPARE(compiled.size(), 2);
        // The entry is trimmed, "~" becomes the home directory and the final slash goes, so it can
        // be compared with a standardized path.
        QCOMPARE(compiled.at(0).values, QStringList{QDir::homePath() + QStringLiteral("/Archive/Old")});
        QCOMPARE(compiled.at(1).values, (QStringList{"zip", "rar"}));
        // Commas and bars are legal in folder names, so a folder entry stays one value.
        QCOMPARE(RuleEngine::exclusionValues(ExclusionKind::folderPath, QStringLiteral(" /a,b|c/ ")),
                 QStringList{"/a,b|c/"});
    }

    // A folder exclusion and a file may name the same place through a link, either way round.
    void folderExclusionsFollowLinks_data()
    {
        QTest::addColumn<QString>("entry");  // relative to the test's folder; "link" leads to "real"
        QTest::addColumn<QString>("watched");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("excluded");
        QTest::newRow("entry by link, file by real path")
            << "link/Downloads/keep" << "real/Downloads" << "real/Downloads/keep/a.pdf" << true;
        QTest::newRow("entry by real path, file through a linked folder")
            << "real/Downloads/keep" << "link/Downloads" << "link/Downloads/keep/a.pdf" << true;
        QTest::newRow("both through the link") << "link/Downloads/keep" << "link/Downloads"
                                               << "link/Downloads/keep/a.pdf" << true;
        // "keeper" begins with "keep" but is another folder, so the comparison has to stop at a
        // path separator and not at a bare string prefix.
        QTest::newRow("a sibling stays in") << "link/Downloads/keep" << "real/Downloads"
                                            << "real/Downloads/keeper/a.pdf" << false;
        // "gone" is never created, so there is nothing on disk to resolve for the entry itself. It
        // must still cover a file reached through the linked watched folder.
        QTest::newRow("a missing entry matches by its path") << "real/Downloads/gone" << "link/Downloads"
                                                             << "link/Downloads/gone/a.pdf" << true;
    }
    void folderExclusionsFollowLinks()
    {
        QFETCH(QString, entry);
        QFETCH(QString, watched);
        QFETCH(QString, file);
        QFETCH(bool, excluded);
        QTemporaryDir root;
        // The temporary directory may itself be reached through a link on some systems. Starting
        // from its canonical path leaves "link" as the only link that the test is about.
        const QDir base(QFileInfo(root.path()).canonicalFilePath());
        QVERIFY(base.mkpath(QStringLiteral("real/Downloads/keep")));
        QVERIFY(base.mkpath(QStringLiteral("real/Downloads/keeper")));
        // The first argument is the target and the second the new link: "link" points to "real".
        // Only directories are created; the files named in the rows never exist on disk.
        QVERIFY(QFile::link(base.filePath(QStringLiteral("real")), base.filePath(QStringLiteral("link"))));
        const RuleEngine e = engine();
        const auto compiled =
            e.compile(QList<ExclusionRule>{{QUuid::createUuid(), true, ExclusionKind::folderPath, base.filePath(entry)}});
        FileRecord f = record(base.filePath(file));
        // Replaces the "/w" that record() sets, so that the watched folder is the real or linked
        // one from the row.
        f.folderURL = fileURL(base.filePath(watched));
        QCOMPARE(e.matches(f, e.evaluationContext(f), compiled), excluded);
    }

    // Compiled conditions keep their order, with the primary one first and the additional ones
    // after it. Conditions and groups that can never hold are kept as well, because dropping them
    // would change the result under "all".
    void compilesRules()
    {
        const RuleEngine e = engine();
        OrganizationRule r = rule(RuleConditionKind::nameMatchesRegex, QStringLiteral("(unclosed；^rep"));
        r.additionalConditions = {condition(RuleConditionKind::nameContains, QStringLiteral("x"))};
        r.conditionGroups = {group(RuleMatchMode::any, {})};
        const auto compiled = e.compile(r);
        QCOMPARE(compiled.conditions.size(), 2);
        // The two lists may differ in length: "(unclosed" stays among the values but yields no
        // regular expression, so only "^rep" is counted on the next line. Don't pair them by
        // index.
        QCOMPARE(compiled.conditions.at(0).values, (QStringList{"(unclosed", "^rep"}));
        QCOMPARE(compiled.conditions.at(0).regularExpressions.size(), 1);
        QCOMPARE(compiled.conditions.at(1).condition, r.additionalConditions.at(0));
        QCOMPARE(compiled.conditionGroups.size(), 1);
        // The empty group must survive compilation, since it makes a rule in "all" mode fail.
        QVERIFY(compiled.conditionGroups.at(0).conditions.isEmpty());

        const auto blank = e.compile(rule(RuleConditionKind::nameContains, QStringLiteral("  ")));
        QCOMPARE(blank.conditions.size(), 1);
        // A blank value leaves a condition with no values instead of removing the condition, which
        // is how it can still block an "all" rule.
        QVERIFY(blank.conditions.at(0).values.isEmpty());
        // The primary condition is made afresh on every compilation.
        QVERIFY(e.compile(r).conditions.at(0).condition.id != compiled.conditions.at(0).condition.id);
    }

    // Facts arrive keyed by URL, and two spellings of a URL can name one file. "/w/./a.pdf" and
    // "/w/a.pdf" both become "/w/a.pdf", and their tags are merged, not overwritten.
    void rekeysFactsByStandardizedPath()
    {
        const QHash<QUrl, QStringList> tags{
            {QUrl(QStringLiteral("file:///w/./a.pdf")), {QStringLiteral("Work")}},
            {QUrl(QStringLiteral("file:///w/a.pdf")), {QStringLiteral("Home")}},
        };
        const RuleEngine e = engine({{fileURL(QStringLiteral("/w/sub/../b.txt")), QStringLiteral("text")}}, tags,
                                    {QUrl(QStringLiteral("file:///w//c.txt"))});
        QStringList names = e.tagNamesByPath().value(QStringLiteral("/w/a.pdf"));
        // The iteration order of a QHash is not fixed, so neither is the order of the merged tags.
        // Sorting makes the comparison stable.
        names.sort();
        QCOMPARE(names, (QStringList{"Home", "Work"}));
        QCOMPARE(e.contentSearchIndexByPath().value(QStringLiteral("/w/b.txt")), QStringLiteral("text"));
        QVERIFY(e.duplicateFilePaths().contains(QStringLiteral("/w/c.txt")));
    }

    // The context holds cleaned paths worked out once per file: "." segments and trailing slashes
    // are gone, so they can be compared with the engine's path keys.
    void evaluatesContexts()
    {
        const RuleEngine e = engine();
        FileRecord file = record(QStringLiteral("/w/./sub/a.pdf"));
        file.folderURL = QUrl(QStringLiteral("file:///w/"));
        const auto context = e.evaluationContext(file);
        QCOMPARE(context.standardizedPath, QStringLiteral("/w/sub/a.pdf"));
        QCOMPARE(context.parentDirectoryPath, QStringLiteral("/w/sub"));
        QCOMPARE(context.monitoredFolderPath, QStringLiteral("/w"));
        // The parent of a file in the root is "/" and not an empty string, even though other
        // folder paths lose their final slash.
        QCOMPARE(e.evaluationContext(record(QStringLiteral("/a.pdf"))).parentDirectoryPath, QStringLiteral("/"));
    }

    // Each row gives two expected answers: "plain" for the condition and "negated" for the same
    // condition negated. True and false is a hit, false and true is a miss, and false twice means
    // that the condition decides nothing. The second column is therefore not just the opposite of
    // the first.
    void testsConditions_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("bytes");
        // Counted in seconds so that rows can sit exactly on a cutoff or one second past it.
        QTest::addColumn<qint64>("modifiedSecondsAgo");
        QTest::addColumn<bool>("hasCreation");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("negated");
        using K = RuleConditionKind;
        const QString report = QStringLiteral("/w/Docs/Report.pdf");
        const qint64 kb = 2048;
        const qint64 day = 86400;
        // Rows that say nothing more use the report file with 2048 bytes, modified three days ago
        // and with a creation date. The trailing arguments are positional, so a row that changes
        // the age must also give the path and the size.
        const auto row = [&](const char *name, K kind, const QString &value, bool plain, bool negated,
                             const QString &path = QStringLiteral("/w/Docs/Report.pdf"), qint64 bytes = 2048,
                             qint64 age = 3 * 86400, bool hasCreation = true) {
            QTest::newRow(name) << kind << value << path << bytes << age << hasCreation << plain << negated;
        };
        row("extension, case and dot", K::fileExtension, QStringLiteral(".PDF"), true, false);
        row("extension, other", K::fileExtension, QStringLiteral("doc, txt"), false, true);
        row("equals ignoring case", K::nameEquals, QStringLiteral("REPORT.PDF"), true, false);
        row("equals needs the extension", K::nameEquals, QStringLiteral("Report"), false, true);
        row("contains", K::nameContains, QStringLiteral("x,port"), true, false);
        // Without a value there is nothing to look for, so this is undecided and not a miss;
        // compare "begins with, longer than the name", whose negation holds.
        row("contains, blank", K::nameContains, QStringLiteral("  "), false, false);
        row("begins with", K::nameBeginsWith, QStringLiteral("rep"), true, false);
        row("begins with, longer than the name", K::nameBeginsWith, QStringLiteral("report.pdf.bak"), false, true);
        row("ends with", K::nameEndsWith, QStringLiteral("T.PDF"), true, false);
        // The value has "é" as one code point, while the name has "e" followed by a combining
        // accent. The two look alike but differ as strings, so both must be normalised to one form
        // before the comparison. The next row tests the opposite direction.
        row("precomposed value, decomposed name", K::nameContains, QStringLiteral("caf\u00e9"), true, false,
            QStringLiteral("/w/Cafe\u0301 menu.pdf"));
        row("decomposed value, precomposed name", K::nameEquals, QStringLiteral("CAFE\u0301.pdf"), true, false,
            QStringLiteral("/w/caf\u00e9.pdf"));
        row("pattern in the middle", K::nameMatchesRegex, QStringLiteral("po.t"), true, false);
        row("pattern ignores case", K::nameMatchesRegex, QStringLiteral("^REPORT\\.PDF$"), true, false);
        row("pattern with a bar", K::nameMatchesRegex, QStringLiteral("^x|pdf$"), true, false);
        // A pattern that does not compile cannot tell whether a name is what was meant: it decides nothing,
        // so a negated condition holding it never holds; a usable pattern beside it still hits.
        row("all patterns invalid", K::nameMatchesRegex, QStringLiteral("(a;[b"), false, false);
        row("an invalid pattern beside one that hits", K::nameMatchesRegex, QStringLiteral("(a；po.t"), true, false);
        row("an invalid pattern beside one that misses", K::nameMatchesRegex, QStringLiteral("(a；^x"), false, false);
        row("pattern with a counted repetition", K::nameMatchesRegex, QStringLiteral("^[a-z]{5,6}\\.pdf$"), true,
            false);
        // Word, digit and space classes are Unicode's; a pattern that gives up on a name decides nothing,
        // so neither it nor its negation holds, unless another of its patterns matches.
        const QString runaway = QStringLiteral("/w/") + QString(40, QLatin1Char('a')) + QLatin1Char('!');
        row("pattern: word class beyond ASCII", K::nameMatchesRegex, QStringLiteral(R"(^\w+\.pdf$)"), true, false,
            QStringLiteral("/w/报告.pdf"));
        row("pattern: digit class beyond ASCII", K::nameMatchesRegex, QStringLiteral(R"(^\d+\.txt$)"), true, false,
            QStringLiteral("/w/١٢٣.txt"));
        // The name is forty "a" followed by "!", so "$" can never match after the letters. The
        // nested repetition can divide the letters in a huge number of ways, and a backtracking
        // matcher tries them one after another until its limit stops it.
        row("pattern gives up: nested repetition", K::nameMatchesRegex, QStringLiteral("(a+)+$"), false, false,
            runaway);
        row("pattern gives up: overlapping choice", K::nameMatchesRegex, QStringLiteral("(a|aa)+$"), false, false,
            runaway);
        row("pattern gives up: words and spaces", K::nameMatchesRegex, QStringLiteral(R"(^(\w+\s?)*$)"), false, false,
            runaway);
        // The pattern brings its own match limit of 100000000, and it is still expected to give
        // up. A limit written by the user must not raise the engine's bound.
        row("pattern gives up despite its own bound", K::nameMatchesRegex,
            QStringLiteral("(*LIMIT_MATCH=100000000)(a+)+$"), false, false, runaway);
        // Giving up on one pattern must not end the search: the second value, "!$", matches the
        // final character and decides the condition.
        row("pattern gives up, a later one hits", K::nameMatchesRegex, QStringLiteral("(a+)+$；!$"), true, false,
            runaway);
        // One MB is 1048576 bytes and both comparisons are strict, so a file of exactly that size
        // is neither larger nor smaller. In both rows the negation holds, because the number
        // itself is usable.
        row("size: exactly one MB is not larger", K::largerThanMB, QStringLiteral("1"), false, true, report, 1048576);
        row("size: exactly one MB is not smaller", K::smallerThanMB, QStringLiteral("1"), false, true, report, 1048576);
        row("size: one byte more is larger", K::largerThanMB, QStringLiteral("1"), true, false, report, 1048577);
        // "1e1" is 10 MB, which is exactly the file's size, so it is not larger. The true negation
        // shows that the number was read; an unreadable one would give false twice.
        row("size: exponent", K::largerThanMB, QStringLiteral("1e1"), false, true, report, 10 * 1048576);
        // Half a MB is 524288 bytes, one more than the file has.
        row("size: fraction", K::smallerThanMB, QStringLiteral("0.5"), true, false, report, 524287);
        // A negative size would hold for every file: like an unparsable one, it decides nothing.
        row("size: negative bound", K::largerThanMB, QStringLiteral("-1"), false, false, report, 0);
        row("size: negative bound, smaller", K::smallerThanMB, QStringLiteral("-0.5"), false, false, report, 0);
        row("size: with unit", K::largerThanMB, QStringLiteral("10 MB"), false, false);
        // The comma neither splits the value nor counts as a decimal point, so "1,5" is no number
        // and the condition decides nothing.
        row("size: decimal comma", K::largerThanMB, QStringLiteral("1,5"), false, false);
        row("size: nan", K::largerThanMB, QStringLiteral("nan"), false, false);
        // Infinity is no amount either: under it every file would be smaller, and the editor calls it no number.
        row("size: infinity", K::smallerThanMB, QStringLiteral("inf"), false, false);
        // The text is a hexadecimal floating-point number, 1 times 2 to the power 1. The bound is
        // therefore 2 MB, and 2048 bytes are below it.
        row("size: hexadecimal", K::smallerThanMB, QStringLiteral("0x1p1"), true, false, report, kb);
        // A file modified exactly 7 * 86400 = 604800 seconds ago counts as within seven days. The
        // next two rows fix the other side: "before" begins one second later, so no moment falls
        // under both conditions.
        row("days: exactly at the cutoff is within", K::modifiedWithinDays, QStringLiteral("7"), true, false, report,
            kb, 7 * day);
        row("days: exactly at the cutoff is not before", K::modifiedBeforeDays, QStringLiteral("7"), false, true,
            report, kb, 7 * day);
        row("days: a second past the cutoff", K::modifiedBeforeDays, QStringLiteral("7"), true, false, report, kb,
            7 * day + 1);
        // Fractions of a day are kept: 1.5 days are 129600 seconds, and the next row fails at
        // 129601. Rounding to whole days would break one of the two.
        row("days: fraction", K::modifiedWithinDays, QStringLiteral("1.5"), true, false, report, kb, 129600);
        row("days: fraction, past", K::modifiedWithinDays, QStringLiteral("1.5"), false, true, report, kb, 129601);
        // With zero days the cutoff is the current instant itself, so zero is a usable value,
        // unlike the negative numbers below.
        row("days: zero, modified now", K::modifiedWithinDays, QStringLiteral("0"), true, false, report, kb, 0);
        row("days: zero, modified before", K::modifiedBeforeDays, QStringLiteral("0"), true, false, report, kb, 1);
        row("days: negative", K::modifiedWithinDays, QStringLiteral("-1"), false, false);
        row("days: negative, before", K::modifiedBeforeDays, QStringLiteral("-1"), false, false);
        row("days: nan", K::modifiedBeforeDays, QStringLiteral("NaN"), false, false);
        // testsConditions() sets the creation date to five days before fixedNow, which is inside
        // the ten days.
        row("days: created", K::createdWithinDays, QStringLiteral("10"), true, false);
        // A file without a creation date is neither within nor before any number of days, so all
        // four answers in this row and the next are false.
        row("days: no creation date", K::createdWithinDays, QStringLiteral("10"), false, false, report, kb, 0, false);
        row("days: no creation date, before", K::createdBeforeDays, QStringLiteral("10"), false, false, report, kb, 0,
            false);
        // The record's category is documents, and the second name in the value is the one that
        // hits. One matching name is enough.
        row("category by stored name", K::category, QStringLiteral("图片|文档"), true, false);
        row("category by another stored name", K::category, QStringLiteral("图片"), false, true);
        // A name that is no category decides nothing, as an invalid pattern does.
        row("category by translated title", K::category, QStringLiteral("Documents"), false, false);
        row("category: a stored name hits beside an unknown one", K::category, QStringLiteral("pdf|文档"), true, false);
        // The unknown name "pdf" might have been meant for this file's category, so the miss of
        // the other name is not enough to make the negation hold.
        row("category: an unknown name beside a stored one that misses", K::category, QStringLiteral("pdf|图片"), false,
            false);
        row("source application", K::sourceApplication, QStringLiteral("brow"), true, false);
        row("finder tag part of a name", K::finderTag, QStringLiteral("ork"), true, false);
        row("finder tag absent", K::finderTag, QStringLiteral("Blue"), false, true);
        row("local tag part of a name", K::localTag, QStringLiteral("urg"), true, false);
        // No tags are recorded for this path, which counts as a certain miss, so the negation
        // holds. A missing creation date is treated differently and leaves the condition
        // undecided.
        row("local tags absent", K::localTag, QStringLiteral("urg"), false, true, QStringLiteral("/w/other.pdf"));
        row("folder path", K::folderPathContains, QStringLiteral("w/docs"), true, false);
        // The text searched is the full path including the file name, not only the folder part.
        row("folder path reaches the name", K::folderPathContains, QStringLiteral("report"), true, false);
        row("content", K::contentContains, QStringLiteral("INVOICE"), true, false);
        // Content that was never indexed counts as not containing the text, so a negated content
        // condition holds for such a file.
        row("content not indexed", K::contentContains, QStringLiteral("invoice"), false, true,
            QStringLiteral("/w/other.pdf"));
        // This kind asks only whether the path is among the duplicates. It must not fall under the
        // rule that a blank value decides nothing.
        row("duplicate, blank value", K::isDuplicateFile, QString(), true, false);
        row("not a duplicate", K::isDuplicateFile, QString(), false, true, QStringLiteral("/w/other.pdf"));
    }

    void testsConditions()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, path);
        QFETCH(qint64, bytes);
        QFETCH(qint64, modifiedSecondsAgo);
        QFETCH(bool, hasCreation);
        QFETCH(bool, plain);
        QFETCH(bool, negated);

        const QString report = QStringLiteral("/w/Docs/Report.pdf");
        // The indexed text, the tag and the duplicate mark belong to the report path only. Rows
        // that use "/w/other.pdf" rely on that to get a file without these facts.
        const RuleEngine e = engine({{fileURL(report), QStringLiteral("Invoice no. 7")}},
                                    {{fileURL(report), {QStringLiteral("Urgent")}}}, {fileURL(report)});
        FileRecord file = record(path);
        file.byteSize = bytes;
        file.modifiedAt = fixedNow.addSecs(-modifiedSecondsAgo);
        // When the row says so, createdAt stays as the record left it, without a date.
        if (hasCreation) file.createdAt = fixedNow.addDays(-5);
        file.sourceApplication = QStringLiteral("Browser");
        file.finderTags = {QStringLiteral("Red"), QStringLiteral("Work")};
        const auto context = e.evaluationContext(file);

        // Index 0 is the primary condition, the only one that rule() fills in, so the test
        // evaluates it directly without the rule's mode having a say.
        const auto plainCondition = e.compile(rule(kind, value)).conditions.at(0);
        const auto negatedRule = [&] {
            OrganizationRule r = rule(kind, value);
            r.isConditionNegated = true;
            return r;
        }();
        QCOMPARE(e.matches(file, context, plainCondition), plain);
        QCOMPARE(e.matches(file, context, e.compile(negatedRule).conditions.at(0)), negated);
    }

    // Covers how the primary condition and the groups combine. The rule's mode joins the primary
    // condition with the group outcomes, while each group has its own mode for the conditions
    // inside it.
    void testsGroupsAndModes_data()
    {
        QTest::addColumn<RuleMatchMode>("mode");
        QTest::addColumn<QList<RuleConditionGroup>>("groups");
        QTest::addColumn<bool>("primaryHolds");
        QTest::addColumn<bool>("expected");
        const auto yes = condition(RuleConditionKind::fileExtension, QStringLiteral("pdf"));
        const auto no = condition(RuleConditionKind::fileExtension, QStringLiteral("doc"));
        using M = RuleMatchMode;
        QTest::newRow("all, no groups") << M::all << QList<RuleConditionGroup>{} << true << true;
        // An empty group never holds, so it sinks an "all" rule even though the primary condition
        // is met. Under "any" it merely adds nothing, as the next two rows show.
        QTest::newRow("all, empty group") << M::all << QList{group(M::all, {})} << true << false;
        QTest::newRow("any, empty group ignored") << M::any << QList{group(M::any, {})} << true << true;
        QTest::newRow("any, empty group alone") << M::any << QList{group(M::all, {})} << false << false;
        // Under "any" the primary condition has no special weight: a satisfied group is enough on
        // its own.
        QTest::newRow("any, failing primary, satisfied all-group")
            << M::any << QList{group(M::all, {yes, yes})} << false << true;
        QTest::newRow("all, any-group with one hit") << M::all << QList{group(M::any, {no, yes})} << true << true;
        QTest::newRow("all, all-group with one miss") << M::all << QList{group(M::all, {yes, no})} << true << false;
        QTest::newRow("all, failing primary") << M::all << QList{group(M::any, {yes})} << false << false;
        QTest::newRow("any, nothing holds") << M::any << QList{group(M::any, {no})} << false << false;
    }

    void testsGroupsAndModes()
    {
        QFETCH(RuleMatchMode, mode);
        QFETCH(QList<RuleConditionGroup>, groups);
        QFETCH(bool, primaryHolds);
        QFETCH(bool, expected);
        const RuleEngine e = engine();
        // "report" occurs in the default name "Report.pdf" when case is ignored and "zzz" does
        // not, so the flag alone decides the primary condition.
        OrganizationRule r = rule(RuleConditionKind::nameContains, primaryHolds ? "report" : "zzz", mode);
        r.conditionGroups = groups;
        const FileRecord file = record();
        const auto compiled = e.compile(r);
        QCOMPARE(e.matches(file, e.evaluationContext(file), compiled), expected);
        // The explanation takes another route, through prepare(), and must reach the same verdict.
        // It also lists every group, empty ones included, so its groups can be lined up with those
        // of the rule.
        const auto explanation = e.matchExplanation(file, e.prepare(r));
        QCOMPARE(explanation.isMatch, expected);
        QCOMPARE(explanation.groups.size(), groups.size());
    }

    void unusableNegatedConditionsDecideNothing_data()
    {
        QTest::addColumn<RuleConditionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<RuleMatchMode>("mode");
        QTest::addColumn<bool>("expected");
        using K = RuleConditionKind;
        QTest::newRow("pattern that does not compile, all")
            << K::nameMatchesRegex << "[abc" << RuleMatchMode::all << false;
        // The invalid pattern adds nothing, but the additional "pdf" condition holds for the
        // default record, and one hit is enough under "any".
        QTest::newRow("pattern that does not compile, any")
            << K::nameMatchesRegex << "[abc" << RuleMatchMode::any << true;
        QTest::newRow("no category, all") << K::category << "pdf" << RuleMatchMode::all << false;
        QTest::newRow("negative size, all") << K::largerThanMB << "-5" << RuleMatchMode::all << false;
    }

    // A negated primary condition whose value cannot be used, beside a condition that holds: under "all" the
    // rule matches nothing, under "any" the other condition alone decides. The explanation agrees.
    void unusableNegatedConditionsDecideNothing()
    {
        QFETCH(RuleConditionKind, kind);
        QFETCH(QString, value);
        QFETCH(RuleMatchMode, mode);
        QFETCH(bool, expected);
        const RuleEngine e = engine();
        OrganizationRule r = rule(kind, value, mode);
        r.isConditionNegated = true;
        r.additionalConditions = {condition(RuleConditionKind::fileExtension, QStringLiteral("pdf"))};
        const FileRecord file = record();
        QCOMPARE(e.matches(file, e.evaluationContext(file), e.compile(r)), expected);
        const RuleMatchExplanation explanation = e.matchExplanation(file, e.prepare(r));
        QCOMPARE(explanation.isMatch, expected);
        // Index 0 is the negated primary condition. Simply inverting a failed match would make it
        // true here, and the "all" rows would then wrongly match.
        QVERIFY(!explanation.conditions.at(0).isMatch);
        QVERIFY(explanation.conditions.at(1).isMatch);
    }

    // The blank primary condition is not skipped: under "all" it blocks the rule although the file
    // is a PDF. After the switch to "any", the rule has to be compiled again, and the additional
    // condition decides alone.
    void blankPrimaryValueBlocksAllMode()
    {
        const RuleEngine e = engine();
        const FileRecord file = record();
        OrganizationRule r = rule(RuleConditionKind::nameContains, QString());
        r.additionalConditions = {condition(RuleConditionKind::fileExtension, QStringLiteral("pdf"))};
        QVERIFY(!e.matches(file, e.evaluationContext(file), e.compile(r)));
        r.matchMode = RuleMatchMode::any;
        QVERIFY(e.matches(file, e.evaluationContext(file), e.compile(r)));
    }

    // The primary condition already settles the "all" rule as a failure, yet the remaining
    // conditions and groups must still be evaluated and reported. Stopping early would leave gaps
    // in the explanation.
    void explainsEveryCondition()
    {
        const RuleEngine e = engine();
        OrganizationRule r = rule(RuleConditionKind::fileExtension, QStringLiteral("doc")); // fails first
        r.additionalConditions = {condition(RuleConditionKind::nameContains, QStringLiteral("zzz"), true),
                                  condition(RuleConditionKind::largerThanMB, QStringLiteral("1,5"), true),
                                  condition(RuleConditionKind::createdBeforeDays, QStringLiteral("1"), true)};
        r.conditionGroups = {group(RuleMatchMode::any, {condition(RuleConditionKind::nameContains, "x"),
                                                        condition(RuleConditionKind::nameContains, "rep")}),
                             group(RuleMatchMode::all, {})};
        const auto explanation = e.matchExplanation(record(), e.prepare(r));
        QCOMPARE(explanation.matchMode, RuleMatchMode::all);
        QVERIFY(!explanation.isMatch);
        QList<bool> outcomes;
        for (const auto &result : explanation.conditions)
            outcomes.append(result.isMatch);
        // Negated miss holds; an unparsable number and a missing creation date never hold.
        QCOMPARE(outcomes, (QList<bool>{false, true, false, false}));
        // The primary condition has index 0, so additional conditions are shifted by one: index 2
        // here is additionalConditions.at(1), the size "1,5".
        QCOMPARE(explanation.conditions.at(2).conditionIndex, 2);
        QCOMPARE(explanation.conditions.at(2).condition, r.additionalConditions.at(1));
        QCOMPARE(explanation.groups.size(), 2);
        // Numbering starts again at 0 inside each group, and a group has no primary condition, so
        // there is no shift here.
        QCOMPARE(explanation.groups.at(0).conditions.at(1).conditionIndex, 1);
        // "x" misses but "rep" is found in "Report.pdf", which is enough for a group in "any"
        // mode. The empty group after it fails but is still reported at its own index.
        QVERIFY(explanation.groups.at(0).isMatch);
        QVERIFY(!explanation.groups.at(1).isMatch);
        QCOMPARE(explanation.groups.at(1).groupIndex, 1);
    }

    void combinesPrecomputedResults()
    {
        // The fields are the condition's index, the condition itself, left empty here, and its
        // outcome. The expected values below follow from the outcomes alone.
        const RuleConditionMatchResult yes{0, {}, true};
        const RuleConditionMatchResult no{1, {}, false};
        // An empty list gives false in both modes. A plain "every one holds" test such as
        // std::all_of returns true for an empty range, so this case needs its own check.
        QVERIFY(!RuleEngine::groupResult(RuleMatchMode::all, {}));
        QVERIFY(!RuleEngine::groupResult(RuleMatchMode::any, {}));
        QVERIFY(RuleEngine::groupResult(RuleMatchMode::any, {no, yes}));
        QVERIFY(!RuleEngine::groupResult(RuleMatchMode::all, {no, yes}));
        QVERIFY(RuleEngine::groupResult(RuleMatchMode::all, {yes, yes}));
    }

    // Folder entries are compared by whole path segments and with letter case, whereas name and
    // extension entries ignore case.
    void testsExclusions_data()
    {
        QTest::addColumn<ExclusionKind>("kind");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("covered");
        using K = ExclusionKind;
        QTest::newRow("folder itself") << K::folderPath << "/r/a"
                                       << "/r/a/x.pdf" << true;
        QTest::newRow("any depth") << K::folderPath << "/r/a/"
                                   << "/r/a/b/c/x.pdf" << true;
        // An entry may also name a single file; an equal path counts as covered, not only
        // something beneath it.
        QTest::newRow("the file's own path") << K::folderPath << "/r/a/x.pdf"
                                             << "/r/a/x.pdf" << true;
        QTest::newRow("sibling extending the name") << K::folderPath << "/r/a"
                                                    << "/r/ab/x.pdf" << false;
        // Paths that differ only in case are treated as different folders, whatever the file
        // system would do.
        QTest::newRow("letter case differs") << K::folderPath << "/r/A"
                                             << "/r/a/x.pdf" << false;
        QTest::newRow("name ignoring case") << K::nameContains << "DRAFT"
                                            << "/r/a/my draft.pdf" << true;
        // An extension must be equal as a whole: "pd" is only the beginning of "pdf" and does not
        // cover it.
        QTest::newRow("whole extension") << K::fileExtension << ".pd"
                                         << "/r/a/x.pdf" << false;
        QTest::newRow("extension ignoring case") << K::fileExtension << "zip|PDF"
                                                 << "/r/a/x.pdf" << true;
    }

    void testsExclusions()
    {
        QFETCH(ExclusionKind, kind);
        QFETCH(QString, value);
        QFETCH(QString, path);
        QFETCH(bool, covered);
        const RuleEngine e = engine();
        const FileRecord file = record(path);
        // The entry is enabled, since compile() drops disabled ones and the row would then test an
        // empty list.
        const auto exclusions = e.compile(QList<ExclusionRule>{{QUuid::createUuid(), true, kind, value}});
        QCOMPARE(e.matches(file, e.evaluationContext(file), exclusions), covered);
    }
};

// Makes a main() with a core application only, so the tests need no display. The .moc file
// included after it holds the meta-object code, which must be compiled here because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRuleMatching)
#include "tst_rule_matching.moc"
