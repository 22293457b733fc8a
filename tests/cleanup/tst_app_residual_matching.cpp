/*
 * Checks the name rules of the clean-up in tables: how an entry's name loses its suffix, becomes a
 * token, is attributed to an application and is then accepted or refused. Each _data slot fills
 * the columns that the slot of the same name fetches. Rows are short strings: target and table
 * turn them into the real types, and described turns a match back into text, so that a row's
 * expectation is one line. In attribution, matching comes first and acceptance second, and a name
 * can match with high confidence and still be refused.
 */
#include "cleanup/app_residual_matching.h"

#include <QTest>

using namespace zavik;

namespace {

using Kind = AppResidualItem::LocationKind;

// "identifier|display name|executable"; the executable may be left out.
AppResidualScanTarget target(const QString &text)
{
    // "git|Git|git" fills all three parts, "gimp|GIMP" leaves the executable unset, and a lone
    // identifier gets an empty name.
    const QStringList parts = text.split('|');
    return {parts.at(0), parts.value(1), parts.size() > 2 ? std::optional(parts.at(2)) : std::nullopt};
}

// Installed applications as "identifier" or "identifier=group,group".
InstalledApplicationTable table(const QStringList &installed, const QStringList &guards)
{
    InstalledApplicationTable table;
    for (const QString &entry : installed) {
        // An entry without "=" has an empty second section, which the split skips, so the
        // application gets an empty set of groups.
        QSet<QString> groups;
        for (const QString &group : entry.section('=', 1).split(',', Qt::SkipEmptyParts))
            groups.insert(group);
        table.appGroupIdentifiers.insert(entry.section('=', 0, 0), groups);
    }
    for (const QString &guard : guards)
        table.guardTokens.insert(normalizedMatchToken(guard).value());
    return table;
}

QString described(const std::optional<AppResidualMatch> &match)
{
    // The null string compares equal to the "" that rows use for no match.
    if (!match) return {};
    return QStringList{match->bundleIdentifier, rawValue(match->confidence), rawValue(match->reason)}.join(' ');
}

} // namespace

class AppResidualMatchingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The suffix must close the name, in the same case, and is taken off once; whatever does not
    // end in it is ignored, and so is an entry that is nothing else. White space around the entry
    // goes first.
    void reduction_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("reduced"); // empty: ignored
        QTest::newRow("no suffix asked") << " com.example.tool\n"
                                         << ""
                                         << "com.example.tool";
        QTest::newRow("the suffix removed once") << "com.example.tool.desktop.desktop"
                                                 << ".desktop"
                                                 << "com.example.tool.desktop";
        QTest::newRow("something after the suffix") << "com.example.tool.desktop.lock"
                                                    << ".desktop"
                                                    << "";
        QTest::newRow("the suffix in capitals") << "com.example.tool.SERVICE"
                                                << ".service"
                                                << "";
        QTest::newRow("nothing but the suffix") << " .service"
                                                << ".service"
                                                << "";
    }

    void reduction()
    {
        QFETCH(QString, entry);
        QFETCH(QString, suffix);
        QFETCH(QString, reduced);
        // An ignored entry has no value, which value_or turns into the rows' empty string.
        QCOMPARE(reducedResidualName(entry, suffix).value_or(QString()), reduced);
    }

    // A token is the text in lower case without spaces and punctuation, and without a closing
    // ".app" in any case. Text that leaves no letters has no token at all, rather than an empty
    // one.
    void tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("token"); // empty: none
        QTest::newRow("spaces and case") << "Example Tool"
                                         << "exampletool";
        QTest::newRow(".app in capitals") << "Example Tool.APP"
                                          << "exampletool";
        // The first accent is a combining mark of its own: it stays in the token and is not merged
        // with the e before it, while the hyphen goes.
        QTest::newRow("accents and marks") << "Cafe\u0301-Ünï"
                                           << "cafe\u0301ünï";
        QTest::newRow("Chinese letters") << "微信 助手"
                                         << "微信助手";
        QTest::newRow("punctuation only") << "-- !! .."
                                          << "";
    }

    void tokens()
    {
        QFETCH(QString, text);
        QFETCH(QString, token);
        QCOMPARE(normalizedMatchToken(text).value_or(QString()), token);
    }

    void matchTokensOfATarget_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("tokens");
        // "Example Tool" gives exampletool and the identifier's last part gives tool; four letters
        // are enough.
        QTest::newRow("name and last part") << "com.example.tool|Example Tool" << QStringList{"exampletool", "tool"};
        // The name and the last part both give "ab", which is too short, so the executable's token
        // is the one left.
        QTest::newRow("executable, short ones dropped") << "org.x.ab|Ab|ExampleBin" << QStringList{"examplebin"};
        // Such a target can still be found by its identifier, but by no name.
        QTest::newRow("all too short") << "org.example.go|Go|go" << QStringList{};
        // The last part "wx" is dropped, while four Chinese letters count as four.
        QTest::newRow("four Chinese letters") << "com.x.wx|微信助手" << QStringList{"微信助手"};
    }

    void matchTokensOfATarget()
    {
        QFETCH(QString, target);
        QFETCH(QStringList, tokens);
        // The leading :: reaches the helper function, which the local string of the same name
        // hides. Both lists are sorted because the tokens come in no fixed order.
        QStringList found = matchTokens(::target(target)).values();
        found.sort();
        tokens.sort();
        QCOMPARE(found, tokens);
    }

    // One table for classification, target matching and acceptance. Without a target, the full scan's
    // classification; with one, the targeted scan's (names tried in turn, the item's confidence given).
    void attribution_data()
    {
        // An empty target sends a row through the full scan's branch. The accepted column is
        // compared only where a match was found; rows without one carry false as a filler.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QStringList>("guards");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("match"); // "identifier confidence reason"; empty: none
        QTest::addColumn<bool>("accepted");

        const QStringList none;
        const QString caches = "Caches", tool = "com.example.tool|Example Tool";
        // The return type is spelled out because the values must be streamed into the very row
        // that newRow made; a plain auto would ask for a copy.
        const auto row = [](const char *name) -> QTestData & { return QTest::newRow(name); };

        row("full: an identifier") << "com.example.tool" << caches << none << none << QString()
                                   << "com.example.tool high exactBundleIdentifier" << true;
        // Being installed does not change the match, only its acceptance.
        row("full: an installed identifier") << "com.example.tool" << caches << QStringList{"com.example.tool"} << none
                                             << QString() << "com.example.tool high exactBundleIdentifier" << false;
        row("full: a group container") << "group.com.example.tool" << caches << none << none << QString()
                                       << "com.example.tool high groupContainer" << true;
        // The group belongs to an application whose identifier is quite different; that it is
        // listed there is enough to keep it.
        row("full: a group an installed app uses")
            << "group.com.example.tool" << caches << QStringList{"org.other.app=group.com.example.tool"} << none
            << QString() << "com.example.tool high groupContainer" << false;
        // Without "group." two parts would remain, too few for an identifier, so the whole name
        // with its three parts is taken as one.
        row("full: a group of two parts is a name") << "group.example.tool" << caches << none << none << QString()
                                                    << "group.example.tool high exactBundleIdentifier" << true;
        // This row and the next two hold names that do not count as identifiers, so the full scan
        // attributes them to nobody.
        row("full: an underscore") << "com.example.my_tool" << caches << none << none << QString() << "" << false;
        row("full: two parts") << "example.tool" << caches << none << none << QString() << "" << false;
        row("full: a part beginning with a hyphen")
            << "com.-x.tool" << caches << none << none << QString() << "" << false;
        // The location lowers the confidence, but a low match can still be accepted.
        row("full: in a temporary folder")
            << "com.example.tool"
            << "Transient Caches" << none << none << QString() << "com.example.tool low exactBundleIdentifier" << true;
        row("full: the system's vendor") << "com.apple.Safari" << caches << none << none << QString()
                                         << "com.apple.Safari high exactBundleIdentifier" << false;
        // The refused prefix is compared without a dot after it, so a longer vendor name that
        // begins alike is refused too.
        row("full: a prefix without its dot") << "com.applesoft.tool" << caches << none << none << QString()
                                              << "com.applesoft.tool high exactBundleIdentifier" << false;
        row("full: Zavik itself") << "com.corvane.zavik.agent" << caches << none << none << QString()
                                  << "com.corvane.zavik.agent high exactBundleIdentifier" << false;
        row("full: Zavik's current identifier") << "cc.vessam.zavik.helper" << caches << none << none << QString()
                                                << "cc.vessam.zavik.helper high exactBundleIdentifier" << false;
        row("full: Zavik's former identifier") << "US.Trabel.Zavik" << caches << none << none << QString()
                                               << "US.Trabel.Zavik high exactBundleIdentifier" << false;
        // Capitals do not get a name past the refusal.
        row("full: the desktop's own, in capitals") << "ORG.GTK.Settings" << caches << none << none << QString()
                                                    << "ORG.GTK.Settings high exactBundleIdentifier" << false;
        // The refusal looks at the identifier that remains once "group." is off.
        row("full: a group of the desktop's own") << "group.org.freedesktop.x" << caches << none << none << QString()
                                                  << "org.freedesktop.x high groupContainer" << false;
        // The icon's name is no installed identifier here; it protects the entry as a guard token.
        row("full: an installed icon's name") << "org.gimp.GIMP" << caches << none << QStringList{"org.gimp.GIMP"}
                                              << QString() << "org.gimp.GIMP high exactBundleIdentifier" << false;
        // An installed com.x does not protect com.x.Editor: a longer identifier may belong to
        // another application that is gone.
        row("full: a longer identifier than an installed one")
            << "com.x.Editor" << caches << QStringList{"com.x"} << none << QString()
            << "com.x.Editor high exactBundleIdentifier" << true;

        row("the identifier") << "com.example.tool" << caches << none << none << tool
                              << "com.example.tool high exactBundleIdentifier" << true;
        // The rest must begin with a dot. The match reports the target's identifier, not the
        // longer name that was found.
        row("the identifier and more") << "com.example.tool.agent" << caches << none << none << tool
                                       << "com.example.tool high exactBundleIdentifier" << true;
        row("something before the identifier") << "ABCDE12345.com.example.tool" << caches << none << none << tool
                                               << "com.example.tool high exactBundleIdentifier" << true;
        row("its group") << "group.com.example.tool" << caches << none << none << tool
                         << "com.example.tool high groupContainer" << true;
        // No dot follows the identifier, so it does not count as one. The name's token
        // comexampletoolkit still contains exampletool, which makes it a low match.
        row("a longer last part is only a name")
            << "com.example.toolkit" << caches << none << none << tool << "com.example.tool low nameToken" << true;
        row("a dot before the identifier") << ".com.example.tool" << caches << none << none << tool
                                           << "com.example.tool high exactBundleIdentifier" << true;
        row("the identifier in a temporary folder")
            << "com.example.tool"
            << "Temporary Items" << none << none << tool << "com.example.tool low exactBundleIdentifier" << true;
        // exampletoolagent has 16 letters, 5 more than the token exampletool.
        row("the name and a little more")
            << "Example Tool Agent" << caches << none << none << tool << "com.example.tool low nameToken" << true;
        row("the last part at the start")
            << "Toolbox" << caches << none << none << tool << "com.example.tool low nameToken" << true;
        // exampletoolhelperservice has 24 letters against the token's 11, too many even though it
        // begins with it.
        row("the name with too much after it")
            << "Example Tool Helper Service" << caches << none << none << tool << "" << false;
        // myexampletoolbackup has 19 letters and still passes; the 23 of theexampletoolbackupset
        // two rows on do not.
        row("the name inside, just short enough")
            << "MyExample Tool Backup" << caches << none << none << tool << "com.example.tool low nameToken" << true;
        row("the name inside, too long") << "The Example Tool Backup Set" << caches << none << none << tool << ""
                                         << false;
        // The name has to contain a token; being a part of one is not enough.
        row("neither token") << "Example" << caches << none << none << tool << "" << false;
        row("Chinese letters") << "微信助手缓存" << caches << none << none << "com.x.wx|微信助手"
                               << "com.x.wx low nameToken" << true;
        // The name equals the display name, but two letters make no token, and gotool is not in
        // it.
        row("a name too short to match by") << "go" << caches << none << none << "org.example.gotool|Go"
                                            << "" << false;
        // The names are equal, which gives the reason, but an identifier of one part is too common
        // a word for high confidence.
        row("a short target identifier is never sure") << "gimp" << caches << none << none << "gimp|GIMP"
                                                       << "gimp low exactBundleIdentifier" << true;
        // The name begins with the target's identifier, yet it is itself the identifier of an
        // installed application, and that decides.
        row("an installed sibling with a longer identifier")
            << "com.x.Editor.Beta" << caches << QStringList{"com.x.Editor.Beta"} << none << "com.x.Editor|Editor"
            << "com.x.Editor high exactBundleIdentifier" << false;
        // Matching by the token editor instead of the identifier does not get round the installed
        // application either.
        row("an installed sibling's own folder by name")
            << "com.x.Editor.Beta" << caches << QStringList{"com.x.Editor.Beta"} << none << "com.y.Editor|Editor"
            << "com.y.Editor low nameToken" << false;
        row("an installed shorter prefix")
            << "com.x.Editor.cache" << caches << QStringList{"com.x"} << none << "com.x.Editor|Editor"
            << "com.x.Editor high exactBundleIdentifier" << true;
        // The guard wins even over a name equal to the target's identifier.
        row("a program on the search path") << "git" << caches << none << QStringList{"git"} << "git|Git|git"
                                            << "git low exactBundleIdentifier" << false;
        row("an installed application's name")
            << "Notes" << caches << none << QStringList{"Notes"} << "com.example.notes|Notes"
            << "com.example.notes low nameToken" << false;
        // Nothing is installed or guarded in this row and the next: the refusal is part of
        // isResidualCandidate itself.
        row("a denied name") << "fonts" << caches << none << none << "org.example.fonts|Fonts"
                             << "org.example.fonts low nameToken" << false;
        row("a denied name pattern") << "gtk-demo" << caches << none << none << "org.example.gtkdemo|GTK Demo"
                                     << "org.example.gtkdemo low nameToken" << false;
        row("a denied identifier") << "org.freedesktop.Demo" << caches << none << none << "org.freedesktop.Demo|Demo"
                                   << "org.freedesktop.Demo high exactBundleIdentifier" << false;
    }

    void attribution()
    {
        QFETCH(QString, name);
        QFETCH(QString, kind);
        QFETCH(QStringList, installed);
        QFETCH(QStringList, guards);
        QFETCH(QString, target);
        QFETCH(QString, match);
        QFETCH(bool, accepted);

        // A misspelled kind in a row makes value() throw instead of testing some other location.
        const Kind location = caseFromRaw<Kind>(kind).value();
        std::optional<AppResidualMatch> found;
        // Acceptance is judged on the form of the name that matched, which for a target may be one
        // of the variants tried below.
        QString matchedName = name;
        if (target.isEmpty()) {
            found = classifiedResidualName(name, location);
        } else {
            // The order counts: the first form that matches decides, and later ones are not tried.
            for (const QString &tried : residualNamesToTry(name)) {
                if ((found = residualMatchCandidate(tried, ::target(target)))) {
                    matchedName = tried;
                    // The target match knows nothing of the location, so its confidence is set
                    // here; classifiedResidualName is given the location itself.
                    found->confidence = residualItemConfidence(location, *found);
                    break;
                }
            }
        }
        QCOMPARE(described(found), match);
        if (found) QCOMPARE(isResidualCandidate(*found, matchedName, table(installed, guards)), accepted);
    }
};

// Needs no display, as the guiless main sets up a core application. The moc file is included below
// because the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(AppResidualMatchingTest)
#include "tst_app_residual_matching.moc"
