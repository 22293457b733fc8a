#include "model/byte_count_text.h"

#include "model/zavik_localizer.h"

#include <cmath>

QString formatByteCount(qint64 bytes, double bytesPerKilobyte, const QLocale &locale, const ByteUnitNames &units)
{
    const double value = double(std::max<qint64>(bytes, 0));
    const double bytesPerMegabyte = bytesPerKilobyte * bytesPerKilobyte;
    const auto number = [&](double amount, int decimals) { return locale.toString(amount, 'f', decimals); };
    if (std::round(value / bytesPerKilobyte) < 1000) {
        const double kilobytes = bytes > 0 ? std::max(1.0, std::round(value / bytesPerKilobyte)) : 0.0;
        return number(kilobytes, 0) + u' ' + units.kilo;
    }
    if (std::round(value / (bytesPerMegabyte / 10)) < 10'000)
        return number(value / bytesPerMegabyte, 1) + u' ' + units.mega;
    return number(value / (bytesPerMegabyte * bytesPerKilobyte), 2) + u' ' + units.giga;
}

QString formatRuleSizeByteCount(qint64 bytes, ZavikLanguage language)
{
    constexpr double bytesPerKilobyte = 1024.0;
    static_assert(bytesPerKilobyte * bytesPerKilobyte == ruleSizeBytesPerMegabyte);
    const auto unit = [language](const char16_t *name) {
        return ZavikLocalizer::phrase(QString::fromUtf16(name), language);
    };
    return formatByteCount(bytes, bytesPerKilobyte, QLocale(localeIdentifier(language)),
                           {unit(u"KB"), unit(u"MB"), unit(u"GB")});
}
