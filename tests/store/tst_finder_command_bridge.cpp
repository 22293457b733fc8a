/*
 * Checks how the text of a command URL becomes an action, a list of file URLs and an optional
 * section, or is refused. Each row of command_data pairs one URL text with its expected outcome,
 * and command() parses the text and compares field by field. An empty optional means the URL is no
 * command at all; a command with no files or no section is still valid, its unusable parameters
 * simply dropped.
 */
#include "store/finder_command_bridge.h"

#include <QtTest>

namespace {

using Action = FinderCommandBridge::Action;
using Command = FinderCommandBridge::Command;

// Paths are taken as written, so a row has to spell them in the form the parser should produce.
QList<QUrl> files(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    return urls;
}

Command expectedCommand(Action action, const QStringList &paths = {}, std::optional<AppSection> section = std::nullopt)
{
    return {action, files(paths), section};
}

} // namespace

// Lets the optional travel through a test data column; the macro has to stand at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(std::optional<FinderCommandBridge::Command>)

class TestFinderCommandBridge : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void command_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<std::optional<Command>>("expected");
        // Typed, because a data row accepts only values of the column's exact type; the other rows
        // wrap their command in std::optional for the same reason.
        const std::optional<Command> none;

        // Which URLs are commands at all
        QTest::newRow("scheme ignores case") << "ZAVIK://scan" << std::optional(expectedCommand(Action::scan));
        // QUrl lower-cases hosts, so this row and the next hold only if the case is judged on the
        // raw text.
        QTest::newRow("action name is exact") << "zavik://Scan" << none;
        QTest::newRow("finder host is exact") << "zavik://FINDER/scan" << none;
        QTest::newRow("finder without action") << "zavik://finder" << none;
        QTest::newRow("finder with empty action") << "zavik://finder/" << none;
        QTest::newRow("finder form") << "zavik://finder/organize?path=/a/report.pdf"
                                     << std::optional(expectedCommand(Action::organize, {"/a/report.pdf"}));
        QTest::newRow("only the first component") << "zavik://finder/scan/more/parts"
                                                   << std::optional(expectedCommand(Action::scan));
        QTest::newRow("host names the action") << "zavik://scan/ignored" << std::optional(expectedCommand(Action::scan));
        // Without a host, the first path component names the action.
        QTest::newRow("host-less path") << "zavik:/monitor?path=/a" << std::optional(expectedCommand(Action::monitor, {"/a"}));
        QTest::newRow("foreign scheme") << "https://scan?path=/a" << none;
        QTest::newRow("unknown action") << "zavik://delete?path=/a" << none;
        QTest::newRow("no scheme") << "scan?path=/a" << none;

        // Paths
        QTest::newRow("empty and valueless path") << "zavik://scan?path=&path&path=%20" << std::optional(expectedCommand(Action::scan));
        // `paths` holds one path per line: the CR does not stick to /a, and the final line break
        // adds no empty entry.
        QTest::newRow("CR LF between paths") << "zavik://scan?paths=/a%0D%0A/b%0A"
                                             << std::optional(expectedCommand(Action::scan, {"/a", "/b"}));
        // Values of `path` come first even when `paths` stands earlier in the query.
        QTest::newRow("path before paths") << "zavik://scan?paths=/p1%0A/p2&path=/single"
                                           << std::optional(expectedCommand(Action::scan, {"/single", "/p1", "/p2"}));
        QTest::newRow("duplicates kept") << "zavik://monitor?path=/a&path=/a"
                                         << std::optional(expectedCommand(Action::monitor, {"/a", "/a"}));
        // The trailing space survives, " /b" is dropped because it does not start with a slash,
        // and a line break in `path` belongs to the name instead of splitting it as in `paths`.
        QTest::newRow("white space kept") << "zavik://scan?path=/a/report%20&path=%20/b&path=/c%0A"
                                          << std::optional(expectedCommand(Action::scan, {"/a/report ", "/c\n"}));
        // Only %20 becomes a space; the form-encoding rule that reads + as a space does not apply.
        QTest::newRow("plus stays plus") << "zavik://scan?path=/a+b%20c"
                                         << std::optional(expectedCommand(Action::scan, {"/a+b c"}));
        QTest::newRow("standardized") << "zavik://scan?path=/a/./b/../c/"
                                      << std::optional(expectedCommand(Action::scan, {"/a/c"}));
        QTest::newRow("relative and tilde dropped") << "zavik://scan?path=a/b&path=~/x&path=/kept"
                                                    << std::optional(expectedCommand(Action::scan, {"/kept"}));
        QTest::newRow("open keeps its paths") << "zavik://open?path=/a"
                                              << std::optional(expectedCommand(Action::open, {"/a"}));

        // Sections
        QTest::newRow("section by case name") << "zavik://open?section=rules"
                                              << std::optional(expectedCommand(Action::open, {}, AppSection::rules));
        QTest::newRow("section by stored value") << "zavik://open?section=%E8%A7%84%E5%88%99"
                                                 << std::optional(expectedCommand(Action::open, {}, AppSection::rules));
        // An unknown section does not refuse the command: it still opens, with no section set.
        QTest::newRow("section letter case counts") << "zavik://open?section=Rules"
                                                    << std::optional(expectedCommand(Action::open));
        // The first value is unknown, and the parser does not fall back to the valid second one.
        QTest::newRow("first section counts") << "zavik://open?section=nothing&section=history"
                                              << std::optional(expectedCommand(Action::open));
        QTest::newRow("dashboard stays dashboard") << "zavik://open?section=dashboard"
                                                   << std::optional(expectedCommand(Action::open, {}, AppSection::dashboard));
    }

    void command()
    {
        QFETCH(QString, url);
        QFETCH(std::optional<Command>, expected);
        const std::optional<Command> actual = FinderCommandBridge::command(url);
        QCOMPARE(actual.has_value(), expected.has_value());
        // QCOMPARE leaves the function on a mismatch, so past this line both optionals hold a
        // value and may be dereferenced.
        if (!expected) return;
        QCOMPARE(actual->action, expected->action);
        QCOMPARE(actual->urls, expected->urls);
        QCOMPARE(actual->section, expected->section);
    }
};

QTEST_GUILESS_MAIN(TestFinderCommandBridge)
#include "tst_finder_command_bridge.moc"
