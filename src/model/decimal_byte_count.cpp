#include "model/decimal_byte_count.h"

#include <cmath>

QString formatDecimalByteCount(qint64 bytes, const QLocale &locale)
{
    const double value = double(std::max<qint64>(bytes, 0));
    const auto number = [&](double amount, int decimals) { return locale.toString(amount, 'f', decimals); };
    // The unit is chosen on the rounded figure, so 999,999 bytes read "1 MB", not "1,000 KB".
    if (std::round(value / 1e3) < 1000) {
        const double kilobytes = bytes > 0 ? std::max(1.0, std::round(value / 1e3)) : 0.0;
        return number(kilobytes, 0) + QStringLiteral(" KB");
    }
    if (std::round(value / 1e5) < 10'000) return number(value / 1e6, 1) + QStringLiteral(" MB");
    return number(value / 1e9, 2) + QStringLiteral(" GB");
}
