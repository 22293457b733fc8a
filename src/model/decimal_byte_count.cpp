#include "model/decimal_byte_count.h"

#include "model/byte_count_text.h"

QString formatDecimalByteCount(qint64 bytes, const QLocale &locale)
{
    return formatByteCount(bytes, 1000, locale, {QStringLiteral("KB"), QStringLiteral("MB"), QStringLiteral("GB")});
}
