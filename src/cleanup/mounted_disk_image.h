#pragma once

#include <QString>

// One mounted file system of a disk image: the loop device it lives on, where it is mounted and the
// image file behind it.
struct MountedDiskImage {
    QString devicePath;
    QString mountPoint;
    QString imagePath;
    bool isWritable = false;

    bool operator==(const MountedDiskImage &) const = default;

    // Left to be detached unprompted: read-only, mounted in the user's own removable-media folder, and an
    // installer image by its extension (".dmg" or ".iso", in any case).
    bool isEligibleForAutomaticEject() const;
    // The same for the given user name.
    bool isEligibleForAutomaticEject(const QString &userName) const;
};

// The user's name from the user database; the environment can say anything.
QString currentUserName();
