#include "store/support_manual_scheduling.h"
#include "store/support_store_fixture.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A store watching <root>/Watched, with <root>/Outside1 and <root>/Outside2 beside it.
struct CommandFixture {
    // Declared before f: f's initializer hands it to the store's dependencies, so it must be built
    // first and destroyed last.
    ManualScheduling scheduling; // selection staging waits here instead of running
    StoreFixture f{[this](ZavikStoreDependencies &dependencies) { scheduling.install(dependencies); }};
    // Canonical, because the store reports the targets of links; a temporary root reached through
    // a link would otherwise never equal the paths expected here. Read from f, so it has to follow
    // it.
    QString root = QFileInfo(f.root.path()).canonicalFilePath();

    CommandFixture()
    {
        for (const char *folder : {"Watched/inner", "Outside1", "Outside2"})
            QDir(root).mkpath(QString::fromLatin1(folder));
        f.store->setFolders({MonitoredFolder::transient(QUrl::fromLocalFile(path("Watched")))});
        // The baseline: a command that does nothing leaves history selected, while one that runs
        // can be seen moving to rules.
        f.store->setSelectedSection(AppSection::history);
        // The tests compare whole English sentences.
        f.store->setAppLanguage(ZavikLanguage::english);
    }

    // A destructor's body runs before the members go, so the queue is dropped while the store
    // still exists.
    ~CommandFixture() { scheduling.drop(); }

    QString path(const QString &relative) const { return QDir(root).filePath(relative); }
    ZavikStore &store() { return *f.store; }
    QStringList folderPaths() const
    {
        QStringList paths;
        for (const MonitoredFolder &folder : f.store->folders())
            paths.append(folder.url.toLocalFile());
        return paths;
    }
};

} // namespace

class TestStoreExternalCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openSelectsTheVisiblePage_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<AppSection>("page");
        // /tmp lies outside the watched folder, yet open asks nothing about it.
        QTest::newRow("paths ignored, rules by default") << "zavik://open?path=/tmp" << AppSection::rules;
        QTest::newRow("overview shows the rules") << "zavik://open?section=dashboard" << AppSection::rules;
        QTest::newRow("history") << "zavik://open?section=history" << AppSection::history;
    }

    void openSelectsTheVisiblePage()
    {
        QFETCH(QString, url);
        QFETCH(AppSection, page);
        CommandFixture c;
        // None of the rows expects organize, so a command that left the section alone fails each
        // of them, even the history row, which the fixture's own start would have satisfied.
        c.store().setSelectedSection(AppSection::organize);
        c.store().handleExternalURL(url);
        QCOMPARE(c.store().selectedSection(), page);
        QCOMPARE(c.store().statusMessage(), QStringLiteral("Opened Zavik from the file manager"));
        QVERIFY(!c.store().pendingExternalPathConfirmation());
    }

    void noCommandChangesNothing()
    {
        CommandFixture c;
        // Made after the fixture, so that status changes during its setup are not counted.
        QSignalSpy status(&c.store(), &ZavikStore::statusMessageChanged);
        // Command names are matched with their case: Scan is not scan, even with a path behind it.
        c.store().handleExternalURL(QStringLiteral("zavik://Scan?path=/etc"));
        QCOMPARE(status.count(), 0);
        QCOMPARE(c.store().selectedSection(), AppSection::history);
    }

    void insideCommandsRunAtOnce()
    {
        CommandFixture c;
        c.store().handleExternalURL(QStringLiteral("zavik://scan"));
        QVERIFY(!c.store().pendingExternalPathConfirmation());
        QCOMPARE(c.store().selectedSection(), AppSection::rules);
        QVERIFY(c.store().isScanning());
        QCOMPARE(c.folderPaths(), QStringList{c.path("Watched")});

        // Nothing drains the queue here, so the scan's work is still in it and the next check is
        // on the difference.
        const qsizetype waiting = c.scheduling.workers.size(); // the scan's walk
        // inner is not itself in the folder list; lying below a watched folder is enough to be
        // spared the question.
        c.store().handleExternalURL("zavik://organize?path=" + c.path("Watched/inner"));
        QVERIFY(!c.store().pendingExternalPathConfirmation());
        QCOMPARE(c.scheduling.workers.size(), waiting + 1); // the selection's walk, started at once
    }

    void monitorOfWatchedFoldersSaysNothingNew()
    {
        CommandFixture c;
        c.store().handleExternalURL("zavik://monitor?path=" + c.path("Watched"));
        QCOMPARE(c.store().statusMessage(), QStringLiteral("The file manager did not provide a new monitorable folder"));
        // The page still moves from history to rules, although no folder was added.
        QCOMPARE(c.store().selectedSection(), AppSection::rules);
    }

    void allowedRunsInsideThenOutside()
    {
        CommandFixture c;
        QSignalSpy pending(&c.store(), &ZavikStore::pendingExternalPathConfirmationChanged);
        // The inside path stands between the two outside ones: only those two are asked about, in
        // the order given, and in a single request.
        c.store().handleExternalURL("zavik://monitor?path=" + c.path("Outside1") + "&path=" + c.path("Watched/inner") +
                                    "&path=" + c.path("Outside2"));
        QCOMPARE(pending.count(), 1);
        QCOMPARE(c.folderPaths(), QStringList{c.path("Watched")}); // nothing before the answer
        // A copy, since the id and paths are still needed after the answer has cleared the pending
        // request.
        const ExternalPathConfirmation asked = *c.store().pendingExternalPathConfirmation();
        QCOMPARE(asked.paths, (QStringList{c.path("Outside1"), c.path("Outside2")}));
        QCOMPARE(asked.cancelTitle, QStringLiteral("Cancel"));

        c.store().answerExternalPathConfirmation(asked.id + 1, true); // not the request shown
        QVERIFY(c.store().pendingExternalPathConfirmation());
        c.store().answerExternalPathConfirmation(asked.id, true);
        QVERIFY(!c.store().pendingExternalPathConfirmation());
        const QStringList watched = c.folderPaths();
        QVERIFY(watched.contains(c.path("Outside1")));
        QVERIFY(watched.contains(c.path("Outside2")));
        // The one subtracted is Watched, there from the start. The number comes from the list
        // itself, so the test holds whether or not Watched/inner became an entry of its own.
        QCOMPARE(c.store().statusMessage(), QStringLiteral("Added %1 monitored folders from the file manager").arg(watched.size() - 1));
        c.store().answerExternalPathConfirmation(asked.id, true); // answered once only
        QCOMPARE(c.folderPaths(), watched);
    }

    void deniedOnlySaysSo()
    {
        CommandFixture c;
        c.store().handleExternalURL("zavik://scan?path=" + c.path("Outside1"));
        c.store().answerExternalPathConfirmation(c.store().pendingExternalPathConfirmation()->id, false);
        QCOMPARE(c.store().statusMessage(), QStringLiteral("Cancelled handling folders from outside Zavik"));
        // With no path inside, a refusal leaves nothing to run, so the page stays where it was.
        QCOMPARE(c.store().selectedSection(), AppSection::history);
    }

    void confirmationsWaitInArrivalOrder()
    {
        CommandFixture c;
        c.store().handleExternalURL("zavik://scan?path=" + c.path("Outside1"));
        c.store().handleExternalURL("zavik://organize?path=" + c.path("Outside2"));
        QCOMPARE(c.store().pendingExternalPathConfirmation()->paths, QStringList{c.path("Outside1")});
        // Answering the first request brings up the second at once; the id is read afresh for
        // each.
        c.store().answerExternalPathConfirmation(c.store().pendingExternalPathConfirmation()->id, false);
        QCOMPARE(c.store().pendingExternalPathConfirmation()->paths, QStringList{c.path("Outside2")});
        c.store().answerExternalPathConfirmation(c.store().pendingExternalPathConfirmation()->id, true);
        QVERIFY(!c.store().pendingExternalPathConfirmation());
        QCOMPARE(c.scheduling.workers.size(), 1); // only the allowed selection is staged
    }

    void linkOutOfAWatchedFolderAsksForItsTarget()
    {
        CommandFixture c;
        // The first argument is the target, the second the link. By its text the link lies inside
        // Watched; only resolving it shows that it leads out.
        QVERIFY(QFile::link(c.path("Outside1"), c.path("Watched/link")));
        c.store().handleExternalURL("zavik://scan?path=" + c.path("Watched/link"));
        QCOMPARE(c.store().pendingExternalPathConfirmation()->paths, QStringList{c.path("Outside1")});
    }

    void confirmationListsEveryPathInTheStoresLanguage()
    {
        CommandFixture c;
        QStringList outside;
        QString url = QStringLiteral("zavik://scan?");
        // None of these twelve exists on disk: missing paths are asked about too, and the list is
        // not cut short.
        for (int i = 0; i < 12; ++i) {
            outside.append(c.path(QStringLiteral("Outside1/missing-%1").arg(i)));
            // The last & leaves an empty query item, which must not add a path.
            url += "path=" + outside.last() + "&";
        }
        c.store().handleExternalURL(url);
        const ExternalPathConfirmation english = *c.store().pendingExternalPathConfirmation();
        QCOMPARE(english.paths, outside);
        QVERIFY(english.informativeText.endsWith(outside.join(QLatin1Char('\n'))));
        // With nothing on disk to tell files from folders, the wording falls back to folders.
        QCOMPARE(english.explanation,
                 QStringLiteral("These folders came from outside Zavik and will only be scanned after confirmation:"));

        // Made once the request is pending, so it counts the language change alone: the open
        // question is worded anew, with its paths kept.
        QSignalSpy pending(&c.store(), &ZavikStore::pendingExternalPathConfirmationChanged);
        c.store().setAppLanguage(ZavikLanguage::simplifiedChinese);
        QCOMPARE(pending.count(), 1);
        QCOMPARE(c.store().pendingExternalPathConfirmation()->allowTitle, QStringLiteral("允许"));
        QCOMPARE(c.store().pendingExternalPathConfirmationValue().toMap().value("paths").toStringList(), outside);
    }

    // The question names what it lists: files chosen in a file manager are not folders.
    void confirmationNamesWhatTheItemsAre_data()
    {
        QTest::addColumn<QStringList>("items"); // below the fixture's root: Outside1, Outside2 and a.pdf, b.zip in it
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("explanation");
        const QString folders = "These folders came from outside Zavik and will only be scanned after confirmation:";
        const QString files = "These files came from outside Zavik and will only be scanned after confirmation:";
        QTest::newRow("folders") << QStringList{"Outside1", "Outside2"} << "Allow Zavik to access these folders?"
                                 << folders;
        QTest::newRow("files") << QStringList{"Outside1/a.pdf", "Outside1/b.zip"}
                               << "Allow Zavik to access these files?" << files;
        // A missing item has no say beside an existing one: one file and one gone still reads as
        // files.
        QTest::newRow("files and a missing item")
            << QStringList{"Outside1/a.pdf", "Outside1/gone"} << "Allow Zavik to access these files?" << files;
        QTest::newRow("a file and a folder")
            << QStringList{"Outside1/a.pdf", "Outside2"} << "Allow Zavik to access these items?"
            << "These items came from outside Zavik and will only be scanned after confirmation:";
    }

    void confirmationNamesWhatTheItemsAre()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, question);
        QFETCH(QString, explanation);
        CommandFixture c;
        // Made before the URL is handled, because the wording depends on what is on disk.
        // Outside1/gone is left out on purpose.
        for (const char *file : {"Outside1/a.pdf", "Outside1/b.zip"}) {
            QFile made(c.path(QString::fromLatin1(file)));
            QVERIFY(made.open(QIODevice::WriteOnly));
        }
        // Here the command follows finder/ instead of standing right after the scheme.
        QString url = QStringLiteral("zavik://finder/organize?");
        for (const QString &item : std::as_const(items))
            url += "path=" + QString::fromLatin1(QUrl::toPercentEncoding(c.path(item))) + "&";
        c.store().handleExternalURL(url);
        const ExternalPathConfirmation asked = *c.store().pendingExternalPathConfirmation();
        QCOMPARE(asked.message, question);
        QCOMPARE(asked.explanation, explanation);
        // The explanation is the first line of the text, with the paths below it.
        QVERIFY(asked.informativeText.startsWith(explanation + u'\n'));
    }
};

// The class has Q_OBJECT in a .cpp file, so its moc output is included at the end, after the class
// it needs.
QTEST_GUILESS_MAIN(TestStoreExternalCommands)
#include "tst_store_external_commands.moc"
