#include "platform/platform_error.h"

#include <cerrno>
#include <cstring>

QString PlatformError::localizedDescription() const
{
    return QStringLiteral("Could not %1 “%2”: %3").arg(operation, subject, QString::fromLocal8Bit(std::strerror(code)));
}

bool PlatformError::isNoSuchFile() const
{
    return code == ENOENT;
}

PlatformError PlatformError::fromErrno(int code, const QString &operation, const QString &subject)
{
    return PlatformError{code, operation, subject};
}
