/*
 * Checks how mounted disk images are found and how they are detached after a delay. Conversion
 * tests feed a made-up sysfs folder and mount table to the scanner and compare the resulting
 * images. Service tests replace the surroundings: waits are recorded instead of timed, background
 * work runs in the caller, and a shell script stands in for udisksctl. Their usual order is to set
 * the listing, call `start`, settle so that the wait is recorded, change something, then end the
 * waits and compare events and tool calls.
 */
#include "cleanup/disk_image_auto_eject_service.h"
#include "cleanup/disk_image_mount_scanner.h"
#include "platform/mount_monitor.h"
#include "support_fixture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(QList<MountedDiskImage>)

namespace {

using Service = DiskImageAutoEjectService;

// A sysfs block folder with loop devices: "loopN=backing,ro" and partitions "loopN/loopNp1".
void buildSysBlock(const QString &root, const QStringList &loops)
{
    // For "loop1=/home/u/Two.iso,ro,loop1p1,loop1p2" the name is loop1 and the values are the
    // image path, the mode and two partitions. Image paths in the rows must therefore contain no
    // comma.
    for (const QString &loop : loops) {
        const QString name = loop.section('=', 0, 0);
        const QStringList values = loop.section('=', 1).split(',');
        // Values end in a newline, as in sysfs. An empty path, as in "loop0=,ro", leaves a file
        // with just that newline, which stands for a loop device with nothing attached.
        support::writeFile(root + u'/' + name + QStringLiteral("/loop/backing_file"), values.value(0).toUtf8() + '\n');
        support::writeFile(root + u'/' + name + QStringLiteral("/ro"), values.value(1) == u"ro" ? "1\n" : "0\n");
        for (const QString &partition : values.mid(2))
            support::makeFolder(root + u'/' + name + u'/' + partition);
    }
}

// The user name is taken at run time because an image is eligible only below the current user's
// own media folder.
QString media(const QString &name)
{
    return QStringLiteral("/media/") + currentUserName() + u'/' + name;
}

// The service with its waits recorded, its background work run at once, a fake tool and a listing the
// test sets.
struct EjectFixture {
    QTemporaryDir root;
    // Nothing runs until a test calls `endWaits`, so a delay of 300 seconds costs no time.
    QList<std::pair<std::chrono::milliseconds, std::function<void()>>> waits;
    // Shared with the listing function given to the service, so a change made by a test during the
    // wait is seen by the next listing.
    std::shared_ptr<QList<MountedDiskImage>> images = std::make_shared<QList<MountedDiskImage>>();
    QList<Service::Event> events;
    // Declared before `service` and so destroyed after it; the service holds a pointer to this
    // monitor.
    zavik::MountMonitor mounts;
    std::unique_ptr<Service> service;

    // `tool` is the fake udisksctl's shell body; it gets the arguments and notes them in "calls".
    explicit EjectFixture(const QByteArray &tool = "exit 0", double delay = 300,
                          std::chrono::milliseconds limit = std::chrono::seconds(30))
    {
        // The backing file of loop4 is the image path of `setup` below, so sysfs and the listing
        // describe the same device.
        buildSysBlock(root.filePath(QStringLiteral("sys")), {QStringLiteral("loop4=/home/u/Setup.iso,ro")});
        const QString program = root.filePath(QStringLiteral("udisksctl"));
        // The arguments are noted before the tool's body runs, one line per call, so calls that
        // fail or hang are recorded too.
        support::writeFile(program, "#!/bin/sh\necho \"$*\" >> '" + QFile::encodeName(root.filePath("calls")) + "'\n" +
                                        tool + "\n");
        // Without the execute permission the script could not be started, and each row would end
        // like the one without udisksctl.
        QFile(program).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        Service::Surroundings surroundings;
        // The callback holds `this`, so the fixture has to stay where it was built.
        surroundings.runLater = [this](std::chrono::milliseconds wait, std::function<void()> action) {
            waits.append({wait, std::move(action)});
        };
        surroundings.runInBackground = [](std::function<void()> work) { work(); };
        // Captures the shared pointer, not the list, and hands out a copy of whatever the list
        // holds at the time of the call.
        surroundings.listImages = [images = images] {
            return std::expected<QList<MountedDiskImage>, QString>(*images);
        };
        surroundings.sysBlock = root.filePath(QStringLiteral("sys"));
        surroundings.udisksctl = program;
        surroundings.toolTimeLimit = limit;
        surroundings.mounts = &mounts;
        // Built last, when the tool and all the surroundings are in place.
        service = std::make_unique<Service>(
            delay, [this](const Service::Event &event) { events.append(event); }, surroundings);
    }

    // No event loop runs inside a test function, so calls queued for later would stay queued. This
    // delivers those posted so far, without waiting for new ones.
    void settle() { QCoreApplication::sendPostedEvents(); }
    // Lets the waits recorded so far end.
    void endWaits()
    {
        // The list is emptied before the first action runs. A wait recorded by an action lands in
        // the new list and neither disturbs this loop nor ends in the same round.
        for (const auto &wait : std::exchange(waits, {}))
            wait.second();
        settle();
    }
    // One entry per run of the tool, in order. The file first appears with the first run, so a
    // missing file means no calls.
    QStringList calls() const
    {
        QFile file(root.filePath(QStringLiteral("calls")));
        if (!file.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};

// An eligible image: read-only, an .iso file and mounted in the user's media folder. Tests spoil
// one of these or remove it from the listing.
const MountedDiskImage setup{QStringLiteral("/dev/loop4"), media(QStringLiteral("Setup")),
                             QStringLiteral("/home/u/Setup.iso"), false};

// Turns an event into one line of text, so that rows can list the expected events as strings. A
// scan failure is assumed once the other two are ruled out; std::get would throw for a further
// kind of event.
QString described(const Service::Event &event)
{
    if (const auto *ejected = std::get_if<Service::Ejected>(&event)) return QStringLiteral("ejected ") + ejected->image.mountPoint;
    if (const auto *skipped = std::get_if<Service::Skipped>(&event)) return QStringLiteral("skipped ") + skipped->reason;
    return QStringLiteral("scan failed ") + std::get<Service::ScanFailed>(event).message;
}

} // namespace

class DiskImageAutoEjectTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Eligible means read-only, an .iso or .dmg file in upper or lower case, and mounted in the
    // current user's folder below /media or /run/media. Images that fail this are still listed,
    // with false at the end.
    void conversion_data()
    {
        QTest::addColumn<QStringList>("loops");
        QTest::addColumn<QStringList>("mounts");   // "device mountPoint"
        QTest::addColumn<QStringList>("expected"); // "device mountPoint image writable eligible"
        const QString user = currentUserName();
        QTest::newRow("read-only installer image")
            << QStringList{"loop0=/home/u/Setup.iso,ro"} << QStringList{"/dev/loop0 " + media("Setup")}
            << QStringList{"/dev/loop0 " + media("Setup") + " /home/u/Setup.iso false true"};
        QTest::newRow("upper-case extension")
            << QStringList{"loop0=/home/u/SETUP.ISO,ro"} << QStringList{"/dev/loop0 " + media("S")}
            << QStringList{"/dev/loop0 " + media("S") + " /home/u/SETUP.ISO false true"};
        QTest::newRow("writable") << QStringList{"loop0=/home/u/Setup.iso,rw"}
                                  << QStringList{"/dev/loop0 " + media("Setup")}
                                  << QStringList{"/dev/loop0 " + media("Setup") + " /home/u/Setup.iso true false"};
        // The folder is the user name with an x in front, so the whole folder name has to match
        // and not just its end.
        QTest::newRow("another user's media")
            << QStringList{"loop0=/home/u/Setup.dmg,ro"} << QStringList{"/dev/loop0 /media/x" + user + "/Setup"}
            << QStringList{"/dev/loop0 /media/x" + user + "/Setup /home/u/Setup.dmg false false"};
        QTest::newRow("run/media") << QStringList{"loop0=/home/u/Setup.dmg,ro"}
                                   << QStringList{"/dev/loop0 /run/media/" + user + "/Setup"}
                                   << QStringList{"/dev/loop0 /run/media/" + user +
                                                  "/Setup /home/u/Setup.dmg false true"};
        // Read-only and in the right place, but the .img extension alone rules it out.
        QTest::newRow("raw image") << QStringList{"loop0=/home/u/disk.img,ro"}
                                   << QStringList{"/dev/loop0 " + media("d")}
                                   << QStringList{"/dev/loop0 " + media("d") + " /home/u/disk.img false false"};
        // Partitions take the image path and the read-only state from their loop device. The
        // result follows the order of the mount table, here loop1p2 before loop1p1.
        QTest::newRow("partitioned") << QStringList{"loop1=/home/u/Two.iso,ro,loop1p1,loop1p2"}
                                     << QStringList{"/dev/loop1p2 " + media("B"), "/dev/loop1p1 " + media("A")}
                                     << QStringList{"/dev/loop1p2 " + media("B") + " /home/u/Two.iso false true",
                                                    "/dev/loop1p1 " + media("A") + " /home/u/Two.iso false true"};
        // An image needs both a loop device and a mount. Here loop0 has no mount, and /dev/sda1 is
        // no loop device, so nothing is found.
        QTest::newRow("attached, not mounted")
            << QStringList{"loop0=/home/u/Setup.iso,ro"} << QStringList{"/dev/sda1 /"} << QStringList();
        // The mount table still names loop0, but with no backing file there is no image to report.
        QTest::newRow("detached loop") << QStringList{"loop0=,ro"} << QStringList{"/dev/loop0 " + media("x")}
                                       << QStringList();
    }

    void conversion()
    {
        QFETCH(QStringList, loops);
        QFETCH(QStringList, mounts);
        QFETCH(QStringList, expected);
        QTemporaryDir root;
        buildSysBlock(root.path(), loops);
        support::makeFolder(root.filePath(QStringLiteral("ram0"))); // no loop device
        QList<zavik::MountEntry> table;
        // The device ends at the first space and everything after it is the mount point, which may
        // therefore contain spaces itself.
        for (const QString &mount : mounts)
            table.append({mount.section(' ', 0, 0).toUtf8(), mount.section(' ', 1).toUtf8(), "iso9660"});
        QStringList found;
        for (const MountedDiskImage &image :
             DiskImageMountScanner::mountedImages(DiskImageMountScanner::readLoopDevices(root.path()), table))
            found.append(QStringList{image.devicePath, image.mountPoint, image.imagePath,
                                     image.isWritable ? "true" : "false",
                                     image.isEligibleForAutomaticEject() ? "true" : "false"}
                             .join(' '));
        QCOMPARE(found, expected);
    }

    // Delays below one second are raised to one second, so 0.2 becomes 1 s, while 1.5 keeps its
    // fraction as 1500 ms. The recorded wait shows that the raised value is also the one used for
    // scheduling.
    void shortDelaysWaitOneSecond()
    {
        EjectFixture e("exit 0", 0.2);
        QCOMPARE(e.service->ejectionDelay(), std::chrono::seconds(1));
        QCOMPARE(EjectFixture("exit 0", 1.5).service->ejectionDelay(), std::chrono::milliseconds(1500));
        e.images->append(setup);
        e.service->start();
        e.settle();
        QCOMPARE(e.waits.size(), 1);
        QCOMPARE(e.waits[0].first, std::chrono::seconds(1));
    }

    void detach_data()
    {
        QTest::addColumn<QByteArray>("tool");
        QTest::addColumn<int>("limit");      // milliseconds per run
        QTest::addColumn<QString>("change"); // what happens during the wait: "", "vanish", "writable", "no tool"
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("calls");
        // Detaching takes two runs of the tool, in this order: the file system is unmounted, then
        // the loop device is deleted.
        const QStringList both{"unmount --block-device /dev/loop4 --no-user-interaction",
                               "loop-delete --block-device /dev/loop4 --no-user-interaction"};
        // What is called when the unmount fails: the loop device is then left alone.
        const QStringList unmount = both.mid(0, 1);
        QTest::newRow("ejected") << QByteArray("exit 0") << 30'000 << QString()
                                 << QStringList{"ejected " + media("Setup")} << both;
        // The image is looked up again when the wait ends. If it is gone there is nothing to do,
        // and that is neither a run of the tool nor an event.
        QTest::newRow("ejected by hand meanwhile")
            << QByteArray("exit 0") << 30'000 << QStringLiteral("vanish") << QStringList() << QStringList();
        QTest::newRow("no longer eligible") << QByteArray("exit 0") << 30'000 << QStringLiteral("writable")
                                            << QStringList{"skipped disk image is no longer eligible"} << QStringList();
        // The tool's error output becomes the reason, without the spaces around it. When it prints
        // nothing, as in the next row, a general reason takes its place.
        QTest::newRow("busy") << QByteArray("echo ' target is busy ' >&2; exit 1") << 30'000 << QString()
                              << QStringList{"skipped target is busy"} << unmount;
        QTest::newRow("silent failure") << QByteArray("exit 3") << 30'000 << QString()
                                        << QStringList{"skipped udisksctl failed"} << unmount;
        // With `exec`, sleep replaces the shell, so ending the process ends the sleep too. The
        // limit of 200 ms keeps the row short, and the unmount was noted before the hang.
        QTest::newRow("hung") << QByteArray("exec sleep 30") << 200 << QString()
                              << QStringList{"skipped udisksctl did not finish in time"} << unmount;
        // The program is removed during the wait, so it can't be started and leaves no note of a
        // call.
        QTest::newRow("no udisksctl") << QByteArray("exit 0") << 30'000 << QStringLiteral("no tool")
                                      << QStringList{"skipped udisksctl could not be started"} << QStringList();
    }

    void detach()
    {
        QFETCH(QByteArray, tool);
        QFETCH(int, limit);
        QFETCH(QString, change);
        QFETCH(QStringList, events);
        QFETCH(QStringList, calls);

        EjectFixture e(tool, 300, std::chrono::milliseconds(limit));
        e.images->append(setup);
        e.service->start();
        e.settle();
        // The device has to be pending before the change, otherwise the empty list at the end
        // would prove nothing.
        QCOMPARE(e.service->pendingDevicePaths(), QList<QString>{"/dev/loop4"});
        if (change == u"vanish") e.images->clear();
        if (change == u"writable") (*e.images)[0].isWritable = true;
        if (change == u"no tool") QVERIFY(QFile::remove(e.root.filePath(QStringLiteral("udisksctl"))));
        e.endWaits();
        QStringList happened;
        for (const Service::Event &event : e.events)
            happened.append(described(event));
        QCOMPARE(happened, events);
        QCOMPARE(e.calls(), calls);
        // Each outcome, failure included, has to release the device; one left pending would look
        // as if it were still waiting.
        QVERIFY(e.service->pendingDevicePaths().isEmpty());
    }

    // A mount of anything looks again, but an image already waiting gets no second detach.
    void oneWaitPerDevice()
    {
        EjectFixture e;
        e.images->append(setup);
        e.service->start();
        // Starting twice and a change of the mounts give three occasions to schedule the same
        // device, yet one wait is expected.
        e.service->start();
        e.settle();
        Q_EMIT e.mounts.mountsChanged();
        e.settle();
        QCOMPARE(e.waits.size(), 1);
    }

    void stopCancelsAndStartSchedulesAgain()
    {
        EjectFixture e;
        e.images->append(setup);
        e.service->start();
        e.settle();
        e.service->stop();
        QVERIFY(e.service->pendingDevicePaths().isEmpty());
        // After `stop` neither a change of the mounts nor the end of the old wait may do anything.
        // The recorded action is still in the list and is really run here, so the service itself
        // has to ignore it.
        Q_EMIT e.mounts.mountsChanged();
        e.endWaits();
        QVERIFY(e.events.isEmpty());
        QVERIFY(e.calls().isEmpty());

        e.service->start();
        e.settle();
        // The old wait was taken off the list above, so this one comes from the second start.
        QCOMPARE(e.waits.size(), 1);
        e.endWaits();
        QCOMPARE(e.events.size(), 1);
    }

    void failedListingIsReported()
    {
        // Lends its event list only; the service inside it is never started. The one under test is
        // declared later and so destroyed first, while the list it reports to still exists.
        EjectFixture e;
        Service::Surroundings surroundings;
        surroundings.runInBackground = [](std::function<void()> work) { work(); };
        surroundings.listImages = [] {
            return std::expected<QList<MountedDiskImage>, QString>(std::unexpect, QStringLiteral("no mount table"));
        };
        Service service(
            300, [&e](const Service::Event &event) { e.events.append(event); }, surroundings);
        service.start();
        e.settle();
        QCOMPARE(e.events.size(), 1);
        QCOMPARE(described(e.events[0]), QStringLiteral("scan failed no mount table"));
    }
};

// Provides the QCoreApplication through which `settle` delivers posted events, without needing a
// display.
QTEST_GUILESS_MAIN(DiskImageAutoEjectTest)
#include "tst_disk_image_auto_eject.moc"
