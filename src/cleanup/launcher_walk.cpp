/*
 * Walks an applications folder with a stack of pending paths and hands its launcher files to a
 * callback, whose false answer ends the whole walk at once.
 */
#include "cleanup/launcher_walk.h"

#include <QFile>

namespace zavik {

void walkLaunchers(const QString &folder, const std::function<bool(const QString &path, const ItemStatus &)> &visit)
{
    QStringList pending{folder};
    while (!pending.isEmpty()) {
        const QString current = pending.takeLast();
        const auto entries = listDirectory(QFile::encodeName(current), current == folder);
        if (!entries) continue;
        for (const DirectoryItem &item : *entries) {
            // A hidden folder is dropped together with everything below it.
            if (item.name.startsWith('.') || !item.status) continue;
            const QString path = current + u'/' + QFile::decodeName(item.name);
            // Tested before the suffix, so a folder named "x.desktop" is entered, not visited.
            if (item.status->type == ItemStatus::Type::directory)
                pending.append(path);
            else if (path.endsWith(u".desktop") && !visit(path, *item.status))
                return;
        }
    }
}

} // namespace zavik
