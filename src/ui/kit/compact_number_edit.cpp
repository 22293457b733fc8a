#include "ui/kit/compact_number_edit.h"

#include <QList>

#include <algorithm>

std::optional<qint64> committedCompactNumber(const QString &text)
{
    QString kept;
    bool onlyASCIIDigits = true;
    // Digits of other scripts, full-width digits, fractions and Roman numerals count as number
    // characters too; they survive the filter and then fail the ASCII parse, which drops the edit.
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isNumber(c)) continue;
        onlyASCIIDigits = onlyASCIIDigits && c >= U'0' && c <= U'9';
        kept.append(QChar::fromUcs4(c));
    }
    if (kept.isEmpty() || !onlyASCIIDigits) return std::nullopt;
    bool ok = false;
    const qint64 number = kept.toLongLong(&ok, 10);
    if (!ok || number < 1) return std::nullopt;
    return std::min<qint64>(number, 9999);
}
