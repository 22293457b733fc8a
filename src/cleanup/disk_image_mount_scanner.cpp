/*
 * Combines two views of the system: sysfs tells which loop devices have an image file behind them,
 * the mount table where file systems are mounted. readLoopDevices builds the first list,
 * mountedImages keeps the mounts that match it, and loopDeviceOf leads from a partition to its
 * device. What cannot be read in sysfs counts as empty and raises no error.
 */
#include "cleanup/disk_image_mount_scanner.h"

#include "platform/data_file.h"
#include "platform/directory_listing.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

// A sysfs attribute's text without its line end; empty when it cannot be read.
QString attribute(const QString &path)
{
    return QString::fromUtf8(zavik::readRegularFileAsData(path, 4096).value_or(QByteArray())).trimmed();
}

QStringList sortedNames(const QString &folder)
{
    QStringList names;
    for (const QByteArray &name :
         zavik::listDirectoryNames(QFile::encodeName(folder), true).value_or(QList<QByteArray>()))
        names.append(QFile::decodeName(name));
    // Sorted as text, so "loop10" comes before "loop2"; the result no longer depends on the order
    // the directory gives.
    std::ranges::sort(names);
    return names;
}

} // namespace

namespace DiskImageMountScanner {

QList<LoopDevice> readLoopDevices(const QString &sysBlock)
{
    static const QRegularExpression loopName(QStringLiteral("^loop\\d+$"));
    QList<LoopDevice> loops;
    for (const QString &name : sortedNames(sysBlock)) {
        if (!loopName.match(name).hasMatch()) continue;
        const QString folder = sysBlock + u'/' + name;
        // A detached loop device has no backing file.
        const QString backing = attribute(folder + QStringLiteral("/loop/backing_file"));
        // An unreadable attribute is empty as well, so such a device is left out too.
        if (backing.isEmpty()) continue;
        // Only "1" means read-only; a flag that cannot be read makes the device count as writable.
        LoopDevice loop{QStringLiteral("/dev/") + name, backing, attribute(folder + QStringLiteral("/ro")) == u"1", {}};
        // Partitions appear as entries like "loop3/loop3p1"; requiring the name plus "p" passes
        // over others such as "queue".
        for (const QString &entry : sortedNames(folder))
            if (entry.startsWith(name + u'p')) loop.partitionDevices.append(QStringLiteral("/dev/") + entry);
        loops.append(loop);
    }
    return loops;
}

QList<MountedDiskImage> mountedImages(const QList<LoopDevice> &loops, const QList<zavik::MountEntry> &mounts)
{
    QList<MountedDiskImage> images;
    for (const zavik::MountEntry &mount : mounts) {
        const QString device = QFile::decodeName(mount.device);
        const auto loop = std::ranges::find_if(loops, [&device](const LoopDevice &candidate) {
            return candidate.devicePath == device || candidate.partitionDevices.contains(device);
        });
        if (loop == loops.end()) continue;
        // A mounted partition keeps its own device path but takes the image file and the write
        // flag from its loop device.
        images.append({device, QFile::decodeName(mount.mountPoint), loop->backingFile, !loop->isReadOnly});
    }
    return images;
}

QString loopDeviceOf(const QString &devicePath)
{
    // "/dev/loop12p3" gives "/dev/loop12"; a path of any other form comes back unchanged.
    static const QRegularExpression partition(QStringLiteral("^(/dev/loop\\d+)p\\d+$"));
    const QRegularExpressionMatch match = partition.match(devicePath);
    return match.hasMatch() ? match.captured(1) : devicePath;
}

} // namespace DiskImageMountScanner
