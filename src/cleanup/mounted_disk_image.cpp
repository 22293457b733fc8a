/*
 * Decides from its write flag, mount point and file extension whether a disk image may be detached
 * unprompted, taking the current user's name from the password database.
 */
#include "cleanup/mounted_disk_image.h"

#include "model/path_components.h"

#include <QFile>

#include <pwd.h>
#include <unistd.h>

bool MountedDiskImage::isEligibleForAutomaticEject() const
{
    return isEligibleForAutomaticEject(currentUserName());
}

bool MountedDiskImage::isEligibleForAutomaticEject(const QString &userName) const
{
    // Without a name the prefix would become "/media//", which stands for no user's folder.
    if (isWritable || userName.isEmpty()) return false;
    // The closing slash keeps user "u1" from matching "/media/u10/disk".
    const bool inMedia = mountPoint.startsWith(QStringLiteral("/media/") + userName + u'/') ||
                         mountPoint.startsWith(QStringLiteral("/run/media/") + userName + u'/');
    const QString extension = zavik::pathExtension(imagePath).toLower();
    return inMedia && (extension == u"dmg" || extension == u"iso");
}

QString currentUserName()
{
    // getpwuid gives null when the user has no entry; the empty name then makes every image
    // ineligible.
    const passwd *entry = ::getpwuid(::getuid());
    return entry && entry->pw_name ? QFile::decodeName(entry->pw_name) : QString();
}
