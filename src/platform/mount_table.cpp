#include "platform/mount_table.h"

#include <QFile>

namespace zavik {

namespace {

bool holds(const QByteArray &mountPoint, const QByteArray &path)
{
    if (mountPoint == "/") return path.startsWith('/');
    return path == mountPoint || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == '/');
}

} // namespace

QByteArray decodeMountField(const QByteArray &field)
{
    QByteArray decoded;
    decoded.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok && value < 256) {
                decoded.append(char(value));
                i += 3;
                continue;
            }
        }
        decoded.append(field[i]);
    }
    return decoded;
}

QList<MountEntry> readMountTable()
{
    QFile file(QStringLiteral("/proc/self/mounts"));
    if (!file.open(QIODevice::ReadOnly)) return {};
    QList<MountEntry> entries;
    // A sequential file: readAll, since its size reads as 0.
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        entries.append({decodeMountField(fields[0]), decodeMountField(fields[1]), decodeMountField(fields[2])});
    }
    return entries;
}

std::optional<MountEntry> mountHolding(const QList<MountEntry> &mounts, const QByteArray &path)
{
    std::optional<MountEntry> best;
    for (const MountEntry &entry : mounts)
        if (holds(entry.mountPoint, path) && (!best || entry.mountPoint.size() >= best->mountPoint.size()))
            best = entry;
    return best;
}

} // namespace zavik
