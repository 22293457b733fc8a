/*
 * Runs the residual scanner on a throwaway folder that plays the home, temporary, application and
 * program folders. init empties it before each test and each data row, the tests write trees into
 * it with the support helpers, and environment() points the scanner there. described turns the
 * records into lines of text, so one comparison covers names, places, confidence, sizes and order.
 * The cache test works differently: it uses the scanner's default folders and leads them to the
 * fixture through environment variables.
 */
#include "cleanup/app_residual_scanner.h"
#include "cleanup/support_fixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace zavik;

namespace {

using Kind = AppResidualItem::LocationKind;

const AppResidualScanTarget exampleTool{"com.example.tool", "Example Tool", std::nullopt};

// "name@kind:confidence reason bytes/files" per item, records as "identifier (display name)".
QStringList described(const QList<AppResidualRecord> &records)
{
    // Lines keep the order the scanner returned, so comparing them also checks its sorting. Item
    // lines are indented below their record.
    QStringList lines;
    for (const AppResidualRecord &record : records) {
        lines.append(record.bundleIdentifier + " (" + record.displayName + ")");
        for (const AppResidualItem &item : record.items)
            lines.append(QStringLiteral("  %1@%2:%3 %4 %5/%6")
                             .arg(item.url.fileName(), rawValue(item.locationKind), rawValue(item.matchConfidence),
                                  rawValue(item.matchReason))
                             .arg(item.byteSize)
                             .arg(item.fileCount));
    }
    return lines;
}

} // namespace

class AppResidualScannerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The fixture's folder with links resolved, without a closing slash. Set by init, so it is
    // valid inside a test only.
    QString m_base;

    QString at(const QString &relative) const { return m_base + '/' + relative; }

    // Every folder is given explicitly, so what is installed on the machine running the test does
    // not show up in the results.
    AppResidualScanner::Environment environment() const
    {
        AppResidualScanner::Environment environment;
        environment.homeDirectory = at("home");
        environment.dataHome = at("home/.local/share");
        environment.configHome = at("home/.config");
        environment.cacheHome = at("home/.cache");
        environment.stateHome = at("home/.local/state");
        environment.runtimeDirectory = at("run");
        environment.temporaryDirectories = QStringList{at("tmp"), at("vartmp")};
        environment.applicationDirectories = QStringList{at("applications")};
        environment.flatpakAppDirectories = QStringList{at("flatpak/app")};
        environment.snapDirectory = at("snap");
        environment.executableDirectories = QStringList{at("bin")};
        // Stands in for the question of who owns an entry: a path ending in "others" counts as
        // someone else's, so no second user is needed.
        environment.isOwnEntry = [](const QByteArray &path) { return !path.endsWith("others"); };
        return environment;
    }

    // The keys follow the opening lines of a launcher and have to bring their own line ends. The
    // relative path may name a subfolder, which is created.
    void writeEntry(const QString &relative, const QByteArray &keys)
    {
        support::writeFile(at("applications/" + relative), "[Desktop Entry]\nType=Application\n" + keys);
    }

    QStringList installed(const AppResidualScanner &scanner)
    {
        QStringList ids = scanner.installedApplications(true).appGroupIdentifiers.keys();
        ids.sort();
        return ids;
    }

private Q_SLOTS:
    // QtTest calls this before each test function and each data row, so no row sees another's
    // files.
    void init()
    {
        // The object keeps its path after the removal, so the same folder can be made again, and
        // it is still deleted at the end.
        m_dir.remove();
        QVERIFY(QDir().mkpath(m_dir.path()));
        // Must come after mkpath: the canonical path of a folder that does not exist is empty.
        m_base = QDir(m_dir.path()).canonicalPath();
    }

    void locations()
    {
        // The fixture is empty at this point, so the locations are listed whether or not their
        // folders exist.
        const AppResidualScanner scanner(environment());
        QStringList paths;
        // Cuts off the base and its slash. A location without a required suffix leaves a space at
        // the end of its line, as in "home/.cache Caches ".
        for (const AppResidualLocation &location : scanner.residualLocations(true))
            paths.append(location.url.path().mid(m_base.size() + 1) + ' ' + rawValue(location.kind) + ' ' +
                         location.requiredSuffix);
        QCOMPARE(paths,
                 QStringList({"home/.local/share Application Support ", "home/.cache Caches ",
                              "home/.config Preferences ", "home/.local/state Logs ", "home/.var/app Containers ",
                              "home/snap Containers ", "home/.config/autostart LaunchAgents .desktop",
                              "home/.config/systemd/user LaunchAgents .service",
                              "home/.local/share/nautilus/scripts Services ",
                              "home/.local/share/kio/servicemenus Services .desktop",
                              "home/.local/share/file-manager/actions Services .desktop", "run Temporary Items ",
                              "tmp Transient Caches ", "vartmp Transient Caches "}));
        // Without the flag the list stops after the systemd folder. The remaining six, services
        // and temporary folders, are looked at for given targets.
        QCOMPARE(scanner.residualLocations(false), scanner.residualLocations(true).first(8));
    }

    void discovery()
    {
        support::writeFile(at("bin/gone-app"));
        // The field code %F is not part of the program, so the guard is plainedit.
        writeEntry("org.example.Plain.desktop", "Name=Plain Editor\nExec=plain-edit %F\nIcon=plain-icon\n");
        // The subfolder joins the identifier with a hyphen: kde-org.kde.foo. The quotes keep "foo
        // tool" together as one program, which gives the guard footool, and the window class gives
        // foowin.
        writeEntry("kde/org.kde.foo.desktop", "Exec=\"" + at("bin/foo tool").toUtf8() + "\"\nStartupWMClass=FooWin\n");
        support::writeFile(at("bin/foo tool"));
        // A hidden launcher still counts as installed. Its icon is a path and gives no guard.
        writeEntry("hidden.desktop", "Hidden=true\nIcon=/usr/share/pixmaps/hidden.png\n");
        writeEntry("link.desktop", "Type=Link\nNoDisplay=true\n");
        // TryExec names a file that does not exist, so the application counts as gone, and its
        // name guards nothing. The next entry shows the same for Exec.
        writeEntry("trashed.desktop", "Name=Trashed\nTryExec=" + at("bin/trashed.AppImage").toUtf8() + "\n");
        writeEntry("gone.desktop", "Name=Gone\nExec=" + at("bin/gone.AppImage").toUtf8() + " %U\n");
        // TryExec points to the file written at the top, so the entry counts, although no program
        // called kept lies in the bin folder.
        writeEntry("kept.desktop", "TryExec=" + at("bin/gone-app").toUtf8() + "\nExec=kept\n");
        // Entries in hidden folders are passed over, and so are files that are not launchers, like
        // the next one.
        writeEntry(".secret/inside.desktop", "Name=Secret\n");
        writeEntry("notes.txt", "");
        // The folder's name is the identifier. It adds no guard, whereas the snap folder below
        // gives both an identifier and a guard.
        support::makeFolder(at("flatpak/app/org.example.Flat"));
        support::makeFolder(at("snap/snapper"));
        // No launcher mentions this program; lying in an executable folder is enough to guard its
        // name.
        support::writeFile(at("bin/some-command"));

        // this-> is needed because the new variable already hides the method of the same name in
        // its own initializer.
        AppResidualScanner::Environment environment = this->environment();
        environment.injectedInstalledAppGroupIdentifiers = {{"com.injected.app", {"group.com.injected"}}};
        const AppResidualScanner scanner(environment);
        const InstalledApplicationTable table = scanner.installedApplications(false);
        QStringList ids = table.appGroupIdentifiers.keys();
        ids.sort();
        // Injected applications are added to those found on disk and do not replace them.
        QCOMPARE(ids, QStringList({"com.injected.app", "hidden", "kde-org.kde.foo", "kept", "link", "org.example.Flat",
                                   "org.example.Plain", "snapper"}));
        QCOMPARE(table.appGroupIdentifiers.value("com.injected.app"), QSet<QString>{"group.com.injected"});

        QStringList guards = table.guardTokens.values();
        guards.sort();
        QCOMPARE(guards, QStringList({"footool", "foowin", "goneapp", "kept", "plainedit", "plaineditor", "plainicon",
                                      "snapper", "somecommand"}));
    }

    void theInstalledTableIsCachedForAWhile()
    {
        // The cache serves only the default folders: the environment points them at the fixture.
        qputenv("HOME", at("home").toUtf8());
        qputenv("XDG_DATA_HOME", at("home/.local/share").toUtf8());
        // A folder that does not exist, so that the system's launchers stay out.
        qputenv("XDG_DATA_DIRS", at("shared").toUtf8());
        qputenv("PATH", at("bin").toUtf8());
        const auto write = [this](const QString &id) {
            support::writeFile(at("home/.local/share/applications/" + id + ".desktop"), "[Desktop Entry]\n");
        };
        QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
        AppResidualScanner::Environment environment;
        // The clock reads the local variable by reference, so the test moves time by changing it
        // instead of waiting.
        environment.now = [&now] { return now; };
        const AppResidualScanner scanner(environment);
        // With force the folders are read again even if the stored table is still fresh.
        const auto sees = [&](const AppResidualScanner &scanner, const QString &id, bool force = false) {
            return scanner.installedApplications(force).appGroupIdentifiers.contains(id);
        };
        {
            // The cache is shared by all scanners in the process, so a table left by an earlier
            // test has to go. The block releases the lock before a scanner runs.
            auto &cache = AppResidualScanner::installedApplicationCache();
            const std::lock_guard locked(cache.lock);
            cache.applicationsByBundleIdentifier.reset();
        }

        // This read fills the cache. 60 seconds later the stored table is still served and second
        // is missing; 301 seconds after the read it is too old and the folders are read again.
        write("first");
        QVERIFY(sees(scanner, "first"));
        write("second");
        now = now.addSecs(60);
        QVERIFY(!sees(scanner, "second"));
        now = now.addSecs(241);
        QVERIFY(sees(scanner, "second"));

        write("third");
        now = now.addSecs(10);
        // A forced read sees third only 10 seconds after the last one, and it stores what it
        // found: the plain read below sees third, but not fourth, which was written later.
        QVERIFY(sees(scanner, "third", true));
        write("fourth");
        now = now.addSecs(10);
        QVERIFY(sees(scanner, "third"));
        QVERIFY(!sees(scanner, "fourth"));

        // A clock set back serves the stored table.
        now = now.addSecs(-3600);
        QVERIFY(!sees(scanner, "fourth"));

        // Injected applications or folders of its own: the scanner neither reads nor writes the cache.
        AppResidualScanner::Environment injected = environment;
        // The injected application has nothing to do with fourth: its mere presence makes the
        // scanner read the folders afresh.
        injected.injectedInstalledAppGroupIdentifiers = {{"com.injected.app", {}}};
        QVERIFY(sees(AppResidualScanner(injected), "fourth"));
        AppResidualScanner::Environment folders = environment;
        // One folder more than the defaults is enough to count as folders of its own.
        folders.applicationDirectories = AppResidualScanner::defaultApplicationDirectories() + QStringList{at("more")};
        QVERIFY(sees(AppResidualScanner(folders), "fourth"));
        // Both scanners above saw fourth. Had either stored its table, this one would see it as
        // well.
        QVERIFY(!sees(scanner, "fourth"));
    }

    void scans_data()
    {
        // Tree entries below the fixture ("folder/", "file=content", "link->target"); full scan and targeted
        // scan for `targets` ("identifier|display name", tried in this order) as `described`.
        QTest::addColumn<QStringList>("tree");
        // Each row runs both scans on the same tree. An empty list here expects the targeted scan
        // to find nothing.
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QStringList>("full");
        QTest::addColumn<QStringList>("targeted");

        const QStringList none, tool{"com.example.tool|Example Tool"};
        QTest::newRow("nothing anywhere") << none << tool << none << none;
        // The five bytes of file a give 5/1. The full scan leaves "Example Tool" alone, as it is
        // no identifier, and shows the identifier's last part as the name; the targeted scan shows
        // the target's own name.
        QTest::newRow("an identifier and a name")
            << QStringList{"home/.cache/com.example.tool/a=12345", "home/.cache/Example Tool/b=12"} << tool
            << QStringList{"com.example.tool (tool)", "  com.example.tool@Caches:high exactBundleIdentifier 5/1"}
            << QStringList{"com.example.tool (Example Tool)",
                           "  com.example.tool@Caches:high exactBundleIdentifier 5/1",
                           "  Example Tool@Caches:low nameToken 2/1"};
        // The full scan does not take a name with a leading dot for an identifier; the targeted
        // scan does find it.
        QTest::newRow("a dot before the identifier")
            << QStringList{"home/.local/share/.com.example.tool=abc"} << tool << none
            << QStringList{"com.example.tool (Example Tool)",
                           "  .com.example.tool@Application Support:high exactBundleIdentifier 3/1"};
        // A scan for an empty list of targets finds nothing; it does not turn into a full scan.
        QTest::newRow("no targets") << QStringList{"home/.cache/com.example.tool/"} << none
                                    << QStringList{"com.example.tool (tool)",
                                                   "  com.example.tool@Caches:high exactBundleIdentifier 0/0"}
                                    << none;
        // The launcher's file name alone makes the identifier installed, and neither scan reports
        // the folder.
        QTest::newRow("an installed target")
            << QStringList{"home/.cache/com.example.tool/", "applications/com.example.tool.desktop=[Desktop Entry]"}
            << tool << none << none;
        // The item goes to the first target, and the second gets no record, so nothing is listed
        // or counted twice.
        QTest::newRow("two targets of one identifier")
            << QStringList{"home/.config/com.example.tool/"}
            << QStringList{"com.example.tool|First Name", "com.example.tool|Second Name"}
            << QStringList{"com.example.tool (tool)", "  com.example.tool@Preferences:high exactBundleIdentifier 0/0"}
            << QStringList{"com.example.tool (First Name)",
                           "  com.example.tool@Preferences:high exactBundleIdentifier 0/0"};
        // Just log counts, 4 bytes in 1 file. With .x and the file in .h it would be 8 bytes in 3
        // files.
        QTest::newRow("hidden files are not sized")
            << QStringList{"home/.local/state/com.example.tool/log=1234", "home/.local/state/com.example.tool/.x=99",
                           "home/.local/state/com.example.tool/.h/y=99"}
            << tool << QStringList{"com.example.tool (tool)", "  com.example.tool@Logs:high exactBundleIdentifier 4/1"}
            << QStringList{"com.example.tool (Example Tool)", "  com.example.tool@Logs:high exactBundleIdentifier 4/1"};
        // Links are not followed, so the 7 bytes of big are not counted through either link. A
        // link found directly in a location is still an item, with size 0/0.
        QTest::newRow("links count nothing")
            << QStringList{"elsewhere/big=1234567", "home/.var/app/com.example.tool/data/big->elsewhere/big",
                           "home/.var/app/com.example.tool/cache->elsewhere", "home/snap/org.example.other->elsewhere"}
            << none
            << QStringList{"com.example.tool (tool)", "  com.example.tool@Containers:high exactBundleIdentifier 0/0",
                           "org.example.other (other)", "  org.example.other@Containers:high exactBundleIdentifier 0/0"}
            << none;
        // The autostart file without .desktop is skipped. "[Desktop Entry]" has 15 bytes and
        // "[Unit]" 6. Service menus and scripts appear for a target alone, with low confidence
        // even where the identifier fits exactly, and the scripts folder asks for no suffix.
        QTest::newRow("launchers and services by their suffix")
            << QStringList{"home/.config/autostart/com.example.tool.desktop=[Desktop Entry]",
                           "home/.config/autostart/com.example.other",
                           "home/.config/systemd/user/com.example.tool.service=[Unit]",
                           "home/.local/share/kio/servicemenus/com.example.tool.desktop=x",
                           "home/.local/share/nautilus/scripts/Example Tool=y"}
            << tool
            << QStringList{"com.example.tool (tool)",
                           "  com.example.tool.desktop@LaunchAgents:high exactBundleIdentifier 15/1",
                           "  com.example.tool.service@LaunchAgents:high exactBundleIdentifier 6/1"}
            << QStringList{"com.example.tool (Example Tool)",
                           "  com.example.tool.desktop@LaunchAgents:high exactBundleIdentifier 15/1",
                           "  com.example.tool.service@LaunchAgents:high exactBundleIdentifier 6/1",
                           "  com.example.tool.desktop@Services:low exactBundleIdentifier 1/1",
                           "  Example Tool@Services:low nameToken 1/1"};
        // The entry ending in "others" is refused by the environment's isOwnEntry. An empty file
        // counts as 0/1, an empty folder as 0/0. The full scan does not visit these folders.
        QTest::newRow("temporary entries are never sure, others' are skipped")
            << QStringList{"run/com.example.tool/", "tmp/com.example.tool.cache=1", "tmp/com.example.tool.others/",
                           "vartmp/Example Tool.lock="}
            << tool << none
            << QStringList{"com.example.tool (Example Tool)",
                           "  com.example.tool@Temporary Items:low exactBundleIdentifier 0/0",
                           "  com.example.tool.cache@Transient Caches:low exactBundleIdentifier 1/1",
                           "  Example Tool.lock@Transient Caches:low nameToken 0/1"};
        // Each entry stays for its own reason: an installed identifier, an icon named by an
        // installed launcher, a program in the bin folder, and the program's own identifier. The
        // launcher's text may contain "=", since the tree entry is split at the first one.
        QTest::newRow("installed and guarded names stay")
            << QStringList{"applications/org.example.Kept.desktop=[Desktop Entry]\nIcon=org.example.Icon",
                           "home/.cache/org.example.Kept/",
                           "home/.cache/org.example.Icon/",
                           "bin/tool",
                           "home/.config/tool/",
                           "home/.cache/cc.vessam.zavik.helper/"}
            << QStringList{"org.example.tool|Tool Box"} << none << none;
        // org.big.app has 5 + 2 = 7 bytes and comes first, the two records of 1 byte follow, and
        // the empty one is last. Within a record .cache comes before .config. The Helper has an
        // identifier of its own and so is a separate record, and the hyphen in my-tool becomes a
        // space in its display name.
        QTest::newRow("records by size, items by path")
            << QStringList{"home/.cache/org.small.app=1",
                           "home/.cache/org.big.app/Cache 10=1234",
                           "home/.cache/org.big.app/Cache 2=1",
                           "home/.config/org.big.app/x=12",
                           "home/.local/share/org.big.app.Helper/y=1",
                           "home/.local/share/org.example.my-tool/"}
            << none
            << QStringList{"org.big.app (app)",
                           "  org.big.app@Caches:high exactBundleIdentifier 5/2",
                           "  org.big.app@Preferences:high exactBundleIdentifier 2/1",
                           "org.big.app.Helper (Helper)",
                           "  org.big.app.Helper@Application Support:high exactBundleIdentifier 1/1",
                           "org.small.app (app)",
                           "  org.small.app@Caches:high exactBundleIdentifier 1/1",
                           "org.example.my-tool (my tool)",
                           "  org.example.my-tool@Application Support:high exactBundleIdentifier 0/0"}
            << none;
    }

    void scans()
    {
        QFETCH(QStringList, tree);
        QFETCH(QStringList, targets);
        QFETCH(QStringList, full);
        QFETCH(QStringList, targeted);

        // buildTree simply joins the strings, so the slash has to be there.
        support::buildTree(m_base + '/', tree);
        QList<AppResidualScanTarget> scanTargets;
        // Everything after the first bar is the display name; these targets have no executable.
        for (const QString &target : targets)
            scanTargets.append({target.section('|', 0, 0), target.section('|', 1), std::nullopt});
        const AppResidualScanner scanner(environment());
        // Without an argument this is the full scan, unlike the call below, which stays a targeted
        // scan even when its list is empty.
        QCOMPARE(described(scanner.scan()), full);
        QCOMPARE(described(scanner.scan(scanTargets)), targeted);
    }

    void summaries()
    {
        const QDateTime old = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        const QDateTime newer = old.addDays(3);
        // The whole tree is built before any date is set, because adding an entry changes its
        // folder's date.
        support::buildTree(m_base + '/', {"empty/", "full/inner/file=abc", "full/.hidden=x", "file=12345"});
        support::setModified(at("full/inner/file"), newer);
        // The hidden file gets the latest date of all, to show that it counts neither for the size
        // nor for the date.
        support::setModified(at("full/.hidden"), newer.addDays(1));
        support::setModified(at("full/inner"), old);
        support::setModified(at("full"), old);
        support::setModified(at("empty"), old);
        support::setModified(at("file"), old);
        const AppResidualScanner scanner(environment());
        const auto summary = [&](const QString &relative) {
            const AppResidualFileSummary found = scanner.fileSummary(QUrl::fromLocalFile(at(relative)));
            return QStringLiteral("%1/%2 %3")
                .arg(found.byteSize)
                .arg(found.fileCount)
                .arg(found.modifiedAt ? found.modifiedAt->toString(Qt::ISODate) : "none");
        };
        // Three bytes in one file, with the date of that inner file, which is newer than both
        // folders above it.
        QCOMPARE(summary("full"), "3/1 " + newer.toString(Qt::ISODate));
        // With nothing inside, the folder's own date is used.
        QCOMPARE(summary("empty"), "0/0 " + old.toString(Qt::ISODate));
        QCOMPARE(summary("file"), "5/1 " + old.toString(Qt::ISODate));
        // A missing path is no error: it has no size, no files and no date.
        QCOMPARE(summary("missing"), QString("0/0 none"));
    }

    void cancelledScansFindNothing()
    {
        // The tree holds an entry that the scans would find, so an empty result can come from the
        // cancellation alone.
        support::buildTree(m_base + '/', {"home/.cache/com.example.tool/a=1"});
        const AppResidualScanner scanner(environment());
        CancellationToken cancelled;
        cancelled.cancel();
        QVERIFY(scanner.scan(cancelled).isEmpty());
        QVERIFY(scanner.scan({exampleTool}, cancelled).isEmpty());
        // Location 1 is home/.cache, the folder that holds the matching entry.
        QVERIFY(scanner.residualCandidates(scanner.residualLocations(false).at(1), cancelled).isEmpty());
    }
};

QTEST_GUILESS_MAIN(AppResidualScannerTest)
#include "tst_app_residual_scanner.moc"
