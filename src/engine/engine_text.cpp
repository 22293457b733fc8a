#include "engine/engine_text.h"

#include <clocale>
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
    if (!number || !(*number >= 0)) return std::nullopt; // nan compares false too
    return number;
}

} // namespace zavik::engine
