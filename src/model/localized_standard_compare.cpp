#include "model/localized_standard_compare.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace {

qsizetype digitRunEnd(const QString &text, qsizetype from)
{
    while (from < text.size() && text.at(from).isDigit())
        ++from;
    return from;
}

// Compares two runs of decimal digits by value, whatever their length, without converting them.
int compareDigitRuns(QStringView a, QStringView b)
{
    const auto significant = [](QStringView run) {
        qsizetype zeros = 0;
        while (zeros + 1 < run.size() && run.at(zeros).digitValue() == 0)
            ++zeros;
        return run.mid(zeros);
    };
    const QStringView x = significant(a);
    const QStringView y = significant(b);
    if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
    for (qsizetype i = 0; i < x.size(); ++i) {
        const int dx = x.at(i).digitValue();
        const int dy = y.at(i).digitValue();
        if (dx != dy) return dx < dy ? -1 : 1;
    }
    return 0;
}

} // namespace

int zavik::numericCaseInsensitiveCompare(const QString &a, const QString &b)
{
    // Paths of one folder share a long beginning, and equal characters compare equal: the comparison
    // starts where they differ, or at the start of the number they differ in.
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype same = 0;
    while (same < shorter && a.at(same) == b.at(same))
        ++same;
    while (same > 0 && a.at(same - 1).isDigit())
        --same;
    qsizetype i = same;
    qsizetype j = same;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype endA = digitRunEnd(a, i);
            const qsizetype endB = digitRunEnd(b, j);
            if (const int order =
                    compareDigitRuns(QStringView(a).sliced(i, endA - i), QStringView(b).sliced(j, endB - j)))
                return order;
            i = endA;
            j = endB;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y) return x < y ? -1 : 1;
        ++i;
        ++j;
    }
    if (i < a.size()) return 1;
    return j < b.size() ? -1 : 0;
}

int zavik::localizedStandardCompare(const QString &a, const QString &b)
{
    // One collator per thread, rebuilt only when the default locale changes; the collator itself is not
    // safe to share between threads.
    thread_local QLocale collatorLocale;
    thread_local QCollator collator = [] {
        QCollator made(collatorLocale);
        made.setNumericMode(true);
        made.setCaseSensitivity(Qt::CaseInsensitive);
        return made;
    }();
    const QLocale current;
    if (current.language() == QLocale::C) return numericCaseInsensitiveCompare(a, b);
    if (collatorLocale != current) {
        collatorLocale = current;
        collator.setLocale(current);
    }
    return collator.compare(a, b);
}
