#include "engine/engine_text.h"

#include "model/zavik_localizer.h"

#include <QLocale>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace zavik::engine {

QString foldedText(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

std::optional<double> plainNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 512) return std::nullopt;
    std::string ascii;
    ascii.reserve(size_t(text.size()));
    for (const QChar c : text) {
        // Only the bare words and plain digits count: no "nan(...)" payloads, no surrounding blanks.
        if (c.unicode() > 0x7f || c == QLatin1Char('(') || c.isSpace()) return std::nullopt;
        ascii.push_back(char(c.unicode()));
    }
    // The C locale, whatever the process's numeric locale says about the decimal separator.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    char *end = nullptr;
    const double value = strtod_l(ascii.c_str(), &end, cLocale);
    if (end != ascii.c_str() + ascii.size()) return std::nullopt;
    return value;
}

std::optional<double> conditionNumber(QStringView text)
{
    const std::optional<double> number = plainNumber(text);
    if (!number || !std::isfinite(*number) || *number < 0) return std::nullopt;
    return number;
}

namespace {

QChar decimalSeparator(ZavikLanguage language)
{
    const QString separator = QLocale(localeIdentifier(language)).decimalPoint();
    return separator.size() == 1 ? separator.front() : QLatin1Char('.');
}

// A number written with one decimal separator, a point or the language's comma, and nothing else of the two.
bool hasOneSeparator(const QString &text, QChar separator, QChar other)
{
    return separator != other && text.count(separator) == 1 && !text.contains(other);
}

bool isPlainNumber(const QString &text)
{
    return plainNumber(QStringView(text).trimmed()).has_value();
}

} // namespace

QString storedNumberText(const QString &typed, ZavikLanguage language)
{
    const QChar comma = decimalSeparator(language);
    if (!hasOneSeparator(typed, comma, QLatin1Char('.'))) return typed;
    const QString stored = QString(typed).replace(comma, QLatin1Char('.'));
    return isPlainNumber(stored) ? stored : typed;
}

QString shownNumberText(const QString &stored, ZavikLanguage language)
{
    const QChar comma = decimalSeparator(language);
    if (!hasOneSeparator(stored, QLatin1Char('.'), comma) || !isPlainNumber(stored)) return stored;
    return QString(stored).replace(QLatin1Char('.'), comma);
}

QString exampleFraction(ZavikLanguage language)
{
    return shownNumberText(QStringLiteral("1.5"), language);
}

} // namespace zavik::engine
