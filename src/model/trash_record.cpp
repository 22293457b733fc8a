#include "model/trash_record.h"

#include <QDir>

QString zavik::standardizedPath(const QUrl &url)
{
    const QString path = url.path();
    return path.isEmpty() ? path : QDir::cleanPath(path);
}

QString TrashRecord::id() const
{
    return zavik::standardizedPath(url);
}
