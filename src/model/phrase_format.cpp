#include "model/phrase_format.h"

namespace zavik {

namespace {

// Wide enough for every phrase; longer digit runs are not read as a position.
constexpr int maxPositionDigits = 3;

std::optional<QString> argumentText(const QVariant &argument, char16_t kind, const QLocale &locale)
{
    if (!argument.isValid()) return std::nullopt;
    if (kind == u'@') return argument.toString();
    bool ok = false;
    const qlonglong value = argument.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return locale.toString(value);
}

} // namespace

PhrasePlaceholders phrasePlaceholders(const QString &format)
{
    PhrasePlaceholders result;
    int nextSequential = 0;
    const qsizetype size = format.size();
    qsizetype at = 0;
    while (at < size) {
        if (format.at(at) != QLatin1Char('%')) {
            ++at;
            continue;
        }
        const qsizetype next = at + 1;
        if (next < size && format.at(next) == QLatin1Char('%')) {
            at += 2;
            continue;
        }
        if (next < size && (format.at(next) == QLatin1Char('@') || format.at(next) == QLatin1Char('d'))) {
            result.placeholders.append({at, 2, nextSequential++, format.at(next).unicode(), false});
            at += 2;
            continue;
        }
        qsizetype digitsEnd = next;
        while (digitsEnd < size && digitsEnd - next < maxPositionDigits + 1 && format.at(digitsEnd).isDigit() &&
               format.at(digitsEnd).unicode() < 128)
            ++digitsEnd;
        const qsizetype digitCount = digitsEnd - next;
        const int position = digitCount > 0 ? QStringView(format).mid(next, digitCount).toInt() : 0;
        if (digitCount > 0 && digitCount <= maxPositionDigits && position > 0 && digitsEnd + 1 < size &&
            format.at(digitsEnd) == QLatin1Char('$') &&
            (format.at(digitsEnd + 1) == QLatin1Char('@') || format.at(digitsEnd + 1) == QLatin1Char('d'))) {
            result.placeholders.append(
                {at, digitsEnd + 2 - at, position - 1, format.at(digitsEnd + 1).unicode(), true});
            at = digitsEnd + 2;
            continue;
        }
        ++result.unknownCount;
        ++at;
    }
    return result;
}

QString formatPhrase(const QString &format, const QVariantList &arguments, const QLocale &locale)
{
    QLocale numberLocale = locale;
    numberLocale.setNumberOptions(numberLocale.numberOptions() | QLocale::OmitGroupSeparator);

    const PhrasePlaceholders parsed = phrasePlaceholders(format);
    QString result;
    result.reserve(format.size());
    qsizetype copied = 0;
    auto copyUpTo = [&](qsizetype end) {
        // Copies plain text, turning each "%%" into one percent sign.
        for (qsizetype at = copied; at < end; ++at) {
            result.append(format.at(at));
            if (format.at(at) == QLatin1Char('%') && at + 1 < end && format.at(at + 1) == QLatin1Char('%')) ++at;
        }
        copied = end;
    };
    for (const PhrasePlaceholder &placeholder : parsed.placeholders) {
        copyUpTo(placeholder.start);
        const std::optional<QString> text =
            placeholder.argument < arguments.size()
                ? argumentText(arguments.at(placeholder.argument), placeholder.kind, numberLocale)
                : std::nullopt;
        result.append(text ? *text : format.mid(placeholder.start, placeholder.length));
        copied = placeholder.start + placeholder.length;
    }
    copyUpTo(format.size());
    return result;
}

} // namespace zavik
