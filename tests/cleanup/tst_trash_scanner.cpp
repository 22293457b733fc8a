/*
 * Runs TrashScanner on folders built in a temporary directory, with the home Trash path, mount
 * list and user id all passed in. The volume test varies what lies at a volume's two Trash places,
 * the records test checks the facts read for one entry at a time, and the last test covers
 * sorting, repeated mounts and cancellation. A scan returns records and one diagnostic per root,
 * home first and then the shared and own Trash of a volume, so the tests index diagnostics by
 * position. Each test builds its own folder and shares no state with the others.
 */
#include "cleanup/support_fixture.h"
#include "cleanup/trash_item_check.h"
#include "cleanup/trash_scanner.h"

#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace zavik;

namespace {

// What is put on the volume before the scan. The two shared layouts build $top/.Trash, the rest
// apart from missing build $top/.Trash-$uid.
enum class VolumeLayout { missing, plainFile, linkToFolder, sharedWithoutSticky, sharedWithSticky, otherUser, unlistable };

// Keeps the order of the records, so comparing with a list of names also checks the sorting.
QStringList names(const QList<TrashRecord> &records)
{
    QStringList result;
    for (const TrashRecord &record : records) result.append(record.name);
    return result;
}

} // namespace

class TrashScannerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row's two bool pairs say how a root is reported, not only what is on disk: a root that is
    // refused shows as existing but not as a directory, and yields no records.
    void volumeRoots_data()
    {
        QTest::addColumn<VolumeLayout>("layout");
        QTest::addColumn<QList<bool>>("shared"); // exists, isDirectory of $top/.Trash/$uid
        QTest::addColumn<QList<bool>>("own");    // exists, isDirectory of $top/.Trash-$uid
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<bool>("listingFails");

        QTest::newRow("missing") << VolumeLayout::missing << QList{false, false} << QList{false, false}
                                 << QStringList{} << false;
        QTest::newRow("a plain file") << VolumeLayout::plainFile << QList{false, false} << QList{true, false}
                                      << QStringList{} << false;
        // The link's target holds files/kept, so a scanner that followed the link would return a
        // record here.
        QTest::newRow("a link to a folder") << VolumeLayout::linkToFolder << QList{false, false}
                                            << QList{true, false} << QStringList{} << false;
        // The uid folder is a real directory in this row too. It is refused because of the mode of
        // the .Trash folder above it.
        QTest::newRow("shared Trash without the sticky bit")
            << VolumeLayout::sharedWithoutSticky << QList{true, false} << QList{false, false} << QStringList{} << false;
        QTest::newRow("shared Trash with the sticky bit") << VolumeLayout::sharedWithSticky << QList{true, true}
                                                          << QList{false, false} << QStringList{"kept"} << false;
        // The folder is real and filled, but its owner is not the id handed to the scanner, so it
        // must not count as a directory to read.
        QTest::newRow("another user's Trash") << VolumeLayout::otherUser << QList{false, false} << QList{true, false}
                                              << QStringList{} << false;
        // The Trash folder itself passes, hence true for both flags. The failure comes one level
        // down, where files is a plain file.
        QTest::newRow("a Trash that cannot be listed") << VolumeLayout::unlistable << QList{false, false}
                                                       << QList{true, true} << QStringList{} << true;
    }

    void volumeRoots()
    {
        QFETCH(VolumeLayout, layout);
        QFETCH(QList<bool>, shared);
        QFETCH(QList<bool>, own);
        QFETCH(QStringList, records);
        QFETCH(bool, listingFails);

        QTemporaryDir dir;
        const QString top = dir.filePath("volume");
        const QString outside = dir.filePath("outside");
        // Bait for the link row: it lies outside the volume and may only be reached through the
        // link.
        support::writeFile(outside + "/files/kept", "x");
        support::makeFolder(top);
        // The other-user case looks for a Trash named after an id that does not own the folders made here.
        const uint uid = layout == VolumeLayout::otherUser ? getuid() + 1000 : getuid();
        const QString uidText = QString::number(uid);
        const QString ownTrash = top + "/.Trash-" + uidText;
        switch (layout) {
        case VolumeLayout::missing: break;
        case VolumeLayout::plainFile: support::writeFile(ownTrash, "x"); break;
        case VolumeLayout::linkToFolder: support::makeLink(outside, ownTrash); break;
        case VolumeLayout::sharedWithoutSticky:
        case VolumeLayout::sharedWithSticky:
            support::writeFile(top + "/.Trash/" + uidText + "/files/kept", "x");
            // The mode is set after the folder exists because chmod, unlike folder creation, is
            // not narrowed by the umask. The two rows differ in the sticky bit alone: 01777
            // against 0777.
            QCOMPARE(::chmod(QFile::encodeName(top + "/.Trash").constData(),
                             layout == VolumeLayout::sharedWithSticky ? 01777 : 0777),
                     0);
            break;
        case VolumeLayout::otherUser: support::writeFile(ownTrash + "/files/kept", "x"); break;
        case VolumeLayout::unlistable: support::writeFile(ownTrash + "/files", "not a folder"); break;
        }

        const QList<MountEntry> mounts{{"/dev/sdz1", QFile::encodeName(top), "ext4"}};
        // The lambda refers to mounts, so the list has to outlive the scanner. The home Trash path
        // is never created, which is why its diagnostic reports that it does not exist.
        const TrashScanner scanner(dir.filePath("home/Trash"), [&] { return mounts; }, uid);
        const TrashScanResult result = scanner.scanWithDiagnostics({});

        // One home root plus two for the single mount. A failed QCOMPARE leaves the test function,
        // so the indexes below stay in range.
        QCOMPARE(result.diagnostics.size(), 3);
        const TrashScanDiagnostic &home = result.diagnostics[0];
        QVERIFY(!home.exists);
        QCOMPARE(result.diagnostics[1].rootURL, QUrl::fromLocalFile(top + "/.Trash/" + uidText));
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QList{result.diagnostics[1].exists, result.diagnostics[1].isDirectory}), shared);
        QCOMPARE(result.diagnostics[2].rootURL, QUrl::fromLocalFile(ownTrash));
        QCOMPARE((QList{result.diagnostics[2].exists, result.diagnostics[2].isDirectory}), own);
        QCOMPARE(names(result.records), records);
        QCOMPARE(result.diagnostics[2].errorDescription.has_value(), listingFails);
        // A listing that failed leaves the count unset, so that it cannot be taken for an empty
        // Trash with a count of 0.
        if (listingFails) QVERIFY(!result.diagnostics[2].childCount.has_value());
        // The check the clean-up repeats right before a deletion agrees with the scan.
        QCOMPARE(trashItemPassesChecks(top + "/.Trash/" + uidText + "/files/kept", uid),
                 layout == VolumeLayout::sharedWithSticky);
        // Holds for all rows: the path is missing, lies behind a link, or sits in a folder that
        // another id owns.
        QVERIFY(!trashItemPassesChecks(ownTrash + "/files/kept", uid));
    }

    // Each row names one of the five top-level entries that records() creates, with the values
    // expected for it.
    void records_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("byteSize");
        QTest::addColumn<qint64>("fileCount");
        QTest::addColumn<QDateTime>("trashedAt"); // invalid: the entry's change time
        QTest::addColumn<QString>("originalPath"); // empty: none known

        // A null date is not valid, and records() takes that as the sign to compare with the
        // current time instead.
        const QDateTime none;
        // The expected path is the percent-decoded one: %20 becomes a space, %26 an ampersand and
        // %23 a hash sign. The date carries no zone and is compared as local time.
        QTest::newRow("file with its deletion date") << "january" << qint64(5) << qint64(1)
                                                     << QDateTime(QDate(2026, 5, 1), QTime(10, 0))
                                                     << "/home/a/Q3 report & summary #2.pdf";
        QTest::newRow("file without info") << "march" << qint64(7) << qint64(1) << none << QString();
        // 2,000 + 3,000 + 5,000 bytes in three files, the dot-file included. Following the alias
        // to march would make it 10,007 bytes and four files.
        QTest::newRow("folder of three files, an empty subfolder and a link")
            << "bundle" << qint64(10'000) << qint64(3) << none << QString();
        // The link points to bundle, so 0 and 0 show that the target's 10,000 bytes are not
        // charged to it.
        QTest::newRow("a link") << "link" << qint64(0) << qint64(0) << none << QString();
        QTest::newRow("a dot-name is a trashed item") << ".profile" << qint64(2) << qint64(1) << none << QString();
    }

    // Builds the same Trash for each row and then looks at the one entry the row names.
    void records()
    {
        QFETCH(QString, name);
        QFETCH(qint64, byteSize);
        QFETCH(qint64, fileCount);
        QFETCH(QDateTime, trashedAt);
        QFETCH(QString, originalPath);

        QTemporaryDir dir;
        const QString trash = dir.filePath("Trash");
        const QString files = trash + "/files/";
        support::writeFile(files + "january", "12345");
        // Only january gets an info file, so for the other entries the original path must stay
        // unknown and the date must come from the file system.
        support::writeFile(trash + "/info/january.trashinfo",
                           "[Trash Info]\nPath=/home/a/Q3%20report%20%26%20summary%20%232.pdf\n"
                           "DeletionDate=2026-05-01T10:00:00\n");
        support::writeFile(files + "march", "1234567");
        support::writeFile(files + "bundle/a", QByteArray(2'000, 'a'));
        support::writeFile(files + "bundle/Contents/b", QByteArray(3'000, 'b'));
        support::writeFile(files + "bundle/Contents/.c", QByteArray(5'000, 'c'));
        support::makeFolder(files + "bundle/empty");
        support::makeLink(files + "march", files + "bundle/alias");
        support::makeLink(files + "bundle", files + "link");
        support::writeFile(files + ".profile", "xy");

        const TrashScanner scanner(trash, [] { return QList<MountEntry>(); }, getuid());
        const TrashScanResult result = scanner.scanWithDiagnostics({});
        QCOMPARE(result.diagnostics.size(), 1);
        // Counts january, march, bundle, link and .profile. What lies inside bundle is not counted
        // as a child of the Trash.
        QCOMPARE(result.diagnostics[0].childCount, std::optional<qint64>(5));

        const auto found = std::find_if(result.records.begin(), result.records.end(),
                                        [&](const TrashRecord &record) { return record.name == name; });
        // Has to come before the iterator is used: on failure the macro returns from the test.
        QVERIFY(found != result.records.end());
        QCOMPARE(found->url, QUrl::fromLocalFile(files + name));
        QCOMPARE(found->byteSize, byteSize);
        QCOMPARE(found->fileCount, fileCount);
        QVERIFY(found->modifiedAt.has_value());
        QVERIFY(found->trashedAt.has_value());
        QCOMPARE(found->originalPath.value_or(QString()), originalPath);
        // A test cannot set a file's change time, so without an info file the date only has to lie
        // within an hour of now.
        if (trashedAt.isValid())
            QCOMPARE(*found->trashedAt, trashedAt);
        else
            QVERIFY(qAbs(found->trashedAt->secsTo(QDateTime::currentDateTime())) < 3600);
    }

    // Checks that older entries come first and that entries of the same time have a settled order,
    // then that a cancelled scan still names its roots.
    void orderAndCancellation()
    {
        QTemporaryDir dir;
        const QString files = dir.filePath("Trash/files/");
        const QDateTime march(QDate(2025, 3, 1), QTime(12, 0));
        const QDateTime january(QDate(2025, 1, 1), QTime(12, 0));
        support::writeFile(files + "march", "12345");
        support::writeFile(files + "january", "1234567");
        support::writeFile(files + "file10", "123");
        support::writeFile(files + "file9", "123");
        support::writeFile(files + "bigger", "12345678");
        // Dates are set once the content is written, since writing would move the modification
        // time to now.
        support::setModified(files + "march", march);
        support::setModified(files + "january", january);
        for (const char *name : {"file10", "file9", "bigger"}) support::setModified(files + name, march.addDays(1));

        // The same volume listed twice yields its Trash once.
        const QString top = dir.filePath("volume");
        support::writeFile(top + "/.Trash-" + QString::number(getuid()) + "/files/other", "1");
        const QList<MountEntry> mounts{{"a", QFile::encodeName(top), "ext4"}, {"a", QFile::encodeName(top), "ext4"}};
        const TrashScanner scanner(dir.filePath("Trash"), [&] { return mounts; }, getuid());

        const TrashScanResult result = scanner.scanWithDiagnostics({});
        // Home plus the two roots of one volume. Without removing the repeat there would be five.
        QCOMPARE(result.diagnostics.size(), 3);
        // The last three home files share a date. Among them file9 precedes file10, so digits are
        // compared as numbers; plain text order would put file10 first.
        QCOMPARE(names(result.records), (QStringList{"january", "march", "bigger", "file9", "file10", "other"}));

        CancellationToken cancelled;
        // Cancelled before the scan starts, so the expected result does not depend on timing.
        cancelled.cancel();
        const TrashScanResult stopped = scanner.scanWithDiagnostics(cancelled);
        QVERIFY(stopped.records.isEmpty());
        QCOMPARE(stopped.diagnostics.size(), 3);
        // The roots are still reported, but with no count, as their content was not read.
        for (const TrashScanDiagnostic &diagnostic : stopped.diagnostics) QVERIFY(!diagnostic.childCount.has_value());
    }
};

// Uses a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TrashScannerTest)
#include "tst_trash_scanner.moc"
