#include "model/phrase_format.h"

#include <algorithm>
#include <numeric>
#include <optional>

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

// A plural choice at `at` ("%{one|other}"), or nullopt when the text there is not one.
std::optional<PhrasePluralChoice> pluralChoiceAt(const QString &format, qsizetype at)
{
    if (at + 1 >= format.size() || format.at(at + 1) != QLatin1Char('{')) return std::nullopt;
    const qsizetype close = format.indexOf(QLatin1Char('}'), at + 2);
    if (close < 0) return std::nullopt;
    const QStringList forms = format.mid(at + 2, close - at - 2).split(QLatin1Char('|'));
    if (forms.size() != 2) return std::nullopt;
    return PhrasePluralChoice{.start = at, .length = close + 1 - at, .forms = forms};
}

// Each choice counts the integer placeholder nearest before it, or the first after it when none is before;
// a phrase without integers counts its text placeholders the same way. A phrase without placeholders is a
// label shown beside a count: its choices count the first argument.
void attachCounts(PhrasePlaceholders &parsed)
{
    if (parsed.placeholders.isEmpty()) {
        for (PhrasePluralChoice &choice : parsed.choices) {
            choice.argument = 0;
            choice.labelsCount = true;
        }
        return;
    }
    const bool hasIntegers = std::ranges::any_of(parsed.placeholders, [](const PhrasePlaceholder &placeholder) {
        return placeholder.kind == u'd';
    });
    const char16_t countKind = hasIntegers ? u'd' : u'@';
    for (PhrasePluralChoice &choice : parsed.choices) {
        choice.countsText = !hasIntegers;
        for (const PhrasePlaceholder &placeholder : parsed.placeholders) {
            if (placeholder.kind != countKind) continue;
            if (placeholder.start < choice.start || choice.argument < 0) choice.argument = placeholder.argument;
            if (placeholder.start > choice.start) break;
        }
    }
}

// The form a choice takes for its count argument, or nullopt when there is no usable argument.
std::optional<QString> chosenForm(const PhrasePluralChoice &choice, const QVariantList &arguments,
                                  const QLocale &locale)
{
    // A label asked for without its count names the thing itself ("Failed" as a stage's title).
    if (choice.labelsCount && arguments.isEmpty()) return choice.forms.at(0);
    if (choice.argument < 0 || choice.argument >= arguments.size()) return std::nullopt;
    const QVariant &argument = arguments.at(choice.argument);
    bool isCount = false;
    const qlonglong count = choice.countsText ? argument.toString().trimmed().toLongLong(&isCount)
                                              : argument.toLongLong(&isCount);
    if (isCount) return choice.forms.at(isSingularCount(count, locale) ? 0 : 1);
    if (choice.countsText && argument.isValid()) return choice.forms.at(1);
    return std::nullopt;
}

} // namespace

bool isSingularCount(qlonglong count, const QLocale &locale)
{
    return count == 1 || (count == 0 && locale.language() == QLocale::French);
}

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
        if (std::optional<PhrasePluralChoice> choice = pluralChoiceAt(format, at)) {
            at += choice->length;
            result.choices.append(std::move(*choice));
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
    attachCounts(result);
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
    // Placeholders and choices in text order; each is replaced by its text or left as written.
    QList<std::pair<qsizetype, qsizetype>> spans;
    QList<std::optional<QString>> texts;
    for (const PhrasePlaceholder &placeholder : parsed.placeholders) {
        spans.append({placeholder.start, placeholder.length});
        texts.append(placeholder.argument < arguments.size()
                         ? argumentText(arguments.at(placeholder.argument), placeholder.kind, numberLocale)
                         : std::nullopt);
    }
    for (const PhrasePluralChoice &choice : parsed.choices) {
        spans.append({choice.start, choice.length});
        texts.append(chosenForm(choice, arguments, locale));
    }
    QList<qsizetype> order(spans.size());
    std::iota(order.begin(), order.end(), 0);
    std::ranges::sort(order, {}, [&spans](qsizetype index) { return spans[index].first; });
    for (const qsizetype index : order) {
        const auto [start, length] = spans[index];
        copyUpTo(start);
        result.append(texts[index] ? *texts[index] : format.mid(start, length));
        copied = start + length;
    }
    copyUpTo(format.size());
    return result;
}

} // namespace zavik
