#pragma once

#include "cleanup/mounted_disk_image.h"
#include "platform/mount_table.h"

#include <QList>
#include <QString>
#include <QStringList>

// One loop device with the image file behind it.
struct LoopDevice {
    QString devicePath;  // "/dev/loop3"
    QString backingFile; // the image file; never empty for a listed device
    bool isReadOnly = false;
    QStringList partitionDevices; // "/dev/loop3p1", … in name order; empty for an image without partitions

    bool operator==(const LoopDevice &) const = default;
};

// Lists the disk images attached as loop devices and where their file systems are mounted. Reads only.
namespace DiskImageMountScanner {

// The loop devices with a backing file, in name order, from the block-device folder of sysfs.
QList<LoopDevice> readLoopDevices(const QString &sysBlock = QStringLiteral("/sys/block"));
// One entry per mounted file system of a loop device (the whole device or each partition), in mount order.
QList<MountedDiskImage> mountedImages(const QList<LoopDevice> &loops, const QList<zavik::MountEntry> &mounts);
// The loop device a file system lives on: "/dev/loop3" for "/dev/loop3p1" and for itself.
QString loopDeviceOf(const QString &devicePath);

} // namespace DiskImageMountScanner
