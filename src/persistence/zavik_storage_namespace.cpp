#include "persistence/zavik_storage_namespace.h"

#include <QDir>
#include <QStandardPaths>

namespace ZavikStorageNamespace {

QString appSupportDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/Zavik");
}

} // namespace ZavikStorageNamespace
