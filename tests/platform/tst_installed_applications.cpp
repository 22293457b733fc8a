/*
 * Checks how desktop entry files in the XDG data folders become a sorted, limited list of
 * applications, and how one chosen file gets its shown name. XdgTree points the environment at a
 * temporary folder, a test writes entries below it, and its discover asks InstalledApplications
 * for the folders and lists what they hold. The environment belongs to the whole process, so a
 * tree has to stay alive while the folders are asked for, and two trees must not overlap: the
 * first destructor would unset the variables for both.
 */
#include "platform/desktop_entry.h"
#include "platform/installed_applications.h"
#include "support_tree.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

QByteArray entry(const QByteArray &name, const QByteArray &extra = {})
{
    // The extra lines follow directly in the same group, so each must bring its own line end. The
    // leading comment line makes these entries also check that text before the first group is
    // skipped.
    return "# a comment\n[Desktop Entry]\nType=Application\nName=" + name + "\nExec=/bin/false\n" + extra;
}

QStringList names(const QList<InstalledApplication> &applications)
{
    QStringList result;
    for (const InstalledApplication &application : applications)
        result.append(application.displayName);
    return result;
}

// A home and two system data folders, pointed at by the environment for one test.
struct XdgTree {
    // Has to stay the first member: members are initialised in order of declaration, and the three
    // paths below are built from dir.path().
    QTemporaryDir dir;
    QString home = dir.path() + u"/home"_s;
    QString usrLocal = dir.path() + u"/usr/local/share"_s;
    QString usr = dir.path() + u"/usr/share"_s;

    XdgTree()
    {
        qputenv("XDG_DATA_HOME", home.toUtf8());
        qputenv("XDG_DATA_DIRS", (usrLocal + u":"_s + usr).toUtf8());
    }
    ~XdgTree()
    {
        // The variables are removed, not set back to an earlier value, so the next test starts
        // without them unless it builds its own tree.
        qunsetenv("XDG_DATA_HOME");
        qunsetenv("XDG_DATA_DIRS");
    }
    void write(const QString &dataDir, const QString &relative, const QByteArray &contents) const
    {
        support::writeFile(dataDir + u"/applications/"_s + relative, contents);
    }
    // Only the tree's folders, so an application installed on the machine never shows up.
    QList<InstalledApplication> discover(int limit = 80, ZavikLanguage language = ZavikLanguage::english) const
    {
        // The folders are worked out from the environment on each call. removeIf keeps the order
        // of those that stay, and the order decides which file of an id wins.
        QStringList folders = InstalledApplications::applicationFolders();
        folders.removeIf([this](const QString &folder) { return !folder.startsWith(dir.path()); });
        return InstalledApplications::discover(folders, limit, language);
    }
};

} // namespace

class TestInstalledApplications : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Which entries a menu lists and under which id, and that the first file of an id wins even when
    // it hides the application.
    void discoveryFollowsTheMenuRules()
    {
        XdgTree tree;
        // Subfolders become part of the id, joined by hyphens: vendor/tools/editor.desktop is
        // expected as vendor-tools-editor.desktop below.
        tree.write(tree.usr, u"vendor/tools/editor.desktop"_s, entry("Editor"));
        tree.write(tree.usr, u"hidden.desktop"_s, entry("Hidden", "Hidden=true\n"));
        tree.write(tree.usr, u"nodisplay.desktop"_s, entry("No Display", "NoDisplay=true\n"));
        tree.write(tree.usr, u"link.desktop"_s, "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.org\n");
        tree.write(tree.usr, u".dotted.desktop"_s, entry("Dotted"));
        tree.write(tree.usr, u"notes.txt"_s, entry("Not an entry"));
        tree.write(tree.usr, u"viewer.desktop"_s, entry("System Viewer"));
        // The same id as the file in usr. The home folder comes first, so only "My Viewer" is
        // listed; in the next pair usrLocal wins over usr in the same way.
        tree.write(tree.home, u"viewer.desktop"_s, entry("My Viewer"));
        tree.write(tree.usrLocal, u"player.desktop"_s, entry("Local Player"));
        tree.write(tree.usr, u"player.desktop"_s, entry("System Player"));
        tree.write(tree.usr, u"removed.desktop"_s, entry("Removed"));
        // This entry claims the id although it is hidden, so the visible one in usr must not show
        // up in its place. It is how a user removes a system entry from the menu.
        tree.write(tree.home, u"removed.desktop"_s, entry("Removed", "Hidden=true\n"));
        // The file holds a backslash and an s, the entry format's escape for a space, so the name
        // reads "Two Words".
        tree.write(tree.usr, u"escaped.desktop"_s, entry("Two\\sWords"));
        // An entry without a Name is still listed, under its file name without the suffix.
        tree.write(tree.usr, u"nameless.desktop"_s, "[Desktop Entry]\nType=Application\n");
        // The first Name belongs to another group and must be passed over, even though it comes
        // before the main group.
        tree.write(tree.usr, u"other-group.desktop"_s,
                   "[Desktop Action New]\nName=Wrong\n[Desktop Entry]\n"
                   "Type=Application\nName=Right\n");
        // A file whose read fails even for root.
        QVERIFY(QFile::link(u"/proc/self/mem"_s, tree.usr + u"/applications/unreadable.desktop"_s));
        // The Flatpak export folder counts although the data folders do not name it.
        support::writeFile(tree.home + u"/flatpak/exports/share/applications/org.example.Paint.desktop"_s,
                           entry("Paint"));

        const QList<InstalledApplication> found = tree.discover();
        // The order ignores case: "nameless" stands between "My Viewer" and "Paint", where a plain
        // comparison of character codes would put it last.
        QCOMPARE(names(found), (QStringList{u"Editor"_s, u"Local Player"_s, u"My Viewer"_s, u"nameless"_s, u"Paint"_s,
                                            u"Right"_s, u"Two Words"_s}));
        QCOMPARE(found.first().desktopFileID, u"vendor-tools-editor.desktop"_s);
        QCOMPARE(found.first().path, tree.usr + u"/applications/vendor/tools/editor.desktop"_s);
    }

    void theFlatpakFoldersFollowTheDataFolders()
    {
        XdgTree tree;
        const QStringList folders = InstalledApplications::applicationFolders();
        QCOMPARE(folders,
                 (QStringList{tree.home + u"/applications"_s, tree.usrLocal + u"/applications"_s,
                              tree.usr + u"/applications"_s, tree.home + u"/flatpak/exports/share/applications"_s,
                              u"/var/lib/flatpak/exports/share/applications"_s}));
        // Here the data folders name the Flatpak export folder themselves. It must not be added a
        // second time.
        qputenv("XDG_DATA_DIRS", "/var/lib/flatpak/exports/share:/usr/share");
        QCOMPARE(InstalledApplications::applicationFolders().count(u"/var/lib/flatpak/exports/share/applications"_s),
                 1);
    }

    void theNameFollowsTheLanguage_data()
    {
        QTest::addColumn<QByteArray>("keys");
        QTest::addColumn<ZavikLanguage>("language");
        QTest::addColumn<QString>("shown");

        const QByteArray both = "Name[de]=Deutsch\nName[de_DE]=Deutschland\n";
        QTest::newRow("language and region first") << both << ZavikLanguage::german << u"Deutschland"_s;
        // German looks for de_DE and then de. A name for another region, de_AT, is not taken, so
        // the plain language key wins.
        QTest::newRow("then the language")
            << QByteArray("Name[de]=Deutsch\nName[de_AT]=Österreich\n") << ZavikLanguage::german << u"Deutsch"_s;
        QTest::newRow("else the plain name") << both << ZavikLanguage::japanese << u"Plain"_s;
        QTest::newRow("Simplified Chinese is zh_CN")
            << QByteArray("Name[zh_CN]=编辑器\n") << ZavikLanguage::simplifiedChinese << u"编辑器"_s;
    }
    void theNameFollowsTheLanguage()
    {
        QFETCH(QByteArray, keys);
        QFETCH(ZavikLanguage, language);
        QFETCH(QString, shown);
        XdgTree tree;
        tree.write(tree.usr, u"app.desktop"_s, entry("Plain", keys));
        QCOMPARE(names(tree.discover(80, language)), QStringList{shown});
    }

    // Sorted as a file browser sorts before the cut, so "App 2" comes before "App 10" and the cut keeps
    // the first names, not the first files the folder happened to list.
    void theLimitKeepsTheFirstNames()
    {
        XdgTree tree;
        // Written from 90 down to 1, so the order of creation is the reverse of the expected one
        // and cannot pass for a sort.
        for (int n = 90; n >= 1; --n)
            tree.write(tree.usr, u"app%1.desktop"_s.arg(n), entry("App " + QByteArray::number(n)));
        const QStringList found = names(tree.discover(80));
        QCOMPARE(found.size(), 80);
        QCOMPARE(found.first(), u"App 1"_s);
        QCOMPARE(found.at(1), u"App 2"_s);
        // Of 90 entries the cut drops App 81 to App 90. A character by character sort would have
        // App 10 in second place.
        QCOMPARE(found.last(), u"App 80"_s);
    }

    // A chosen file is named by its entry, or by its file name when it is no readable entry; only whole
    // lines within the read limit count.
    void aChosenFileIsNamed()
    {
        QTemporaryDir dir;
        const QString entryPath = dir.path() + u"/org.example.Tool.desktop"_s;
        support::writeFile(entryPath, entry("Example Tool", "Name[fr]=Outil\n"));
        QCOMPARE(InstalledApplications::displayName(entryPath, ZavikLanguage::french), u"Outil"_s);
        const QString binary = dir.path() + u"/Tool.AppImage"_s;
        // The literal is split because E is a hex digit and would be read as part of \x7f. The
        // length of 6 counts that byte, the three letters and the last two bytes.
        support::writeFile(binary, QByteArray("\x7f"
                                              "ELF\x02\x01",
                                              6));
        QCOMPARE(InstalledApplications::displayName(binary, ZavikLanguage::english), u"Tool"_s);
        QCOMPARE(InstalledApplications::displayName(dir.path() + u"/gone.desktop"_s, ZavikLanguage::english),
                 u"gone"_s);

        const QString padded = dir.path() + u"/padded.desktop"_s;
        // The x's alone fill the read limit, so the Name line begins beyond it. The part that is
        // read holds no name, and the file name is used.
        support::writeFile(padded, "[Desktop Entry]\nType=Application\n# " +
                                       QByteArray(zavik::desktopEntryReadLimit, 'x') + "\nName=Past the limit\n");
        QCOMPARE(InstalledApplications::displayName(padded, ZavikLanguage::english), u"padded"_s);
    }
};

QTEST_GUILESS_MAIN(TestInstalledApplications)
#include "tst_installed_applications.moc"
