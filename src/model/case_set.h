#pragma once

// Closed sets of cases stored by a raw value. Each enum lists its raw values once in a CaseTable
// specialisation (in declaration order, so the enumerator's value is its position); everything else
// (raw value, lookup, the list of all cases, hashing, JSON coding) comes from here.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string_view>
#include <type_traits>

namespace zavik {

template <typename E> struct CaseTable;

template <typename E>
concept CaseSet = std::is_enum_v<E> && requires {
    CaseTable<E>::typeName;
    CaseTable<E>::rawValues;
};

template <CaseSet E> const QStringList &rawValueList()
{
    static const QStringList values = [] {
        QStringList list;
        for (const char *raw : CaseTable<E>::rawValues)
            list.append(QString::fromUtf8(raw));
        return list;
    }();
    return values;
}

template <CaseSet E> constexpr int casePosition(E value)
{
    return static_cast<int>(value);
}

template <CaseSet E> QString rawValue(E value)
{
    return rawValueList<E>().at(casePosition(value));
}

// Exact, case-sensitive match with a raw value; no trimming, no fallback case.
template <CaseSet E> std::optional<E> caseFromRaw(const QString &text)
{
    const qsizetype index = rawValueList<E>().indexOf(text);
    if (index < 0)
        return std::nullopt;
    return static_cast<E>(index);
}

template <CaseSet E> const QList<E> &allCases()
{
    static const QList<E> cases = [] {
        QList<E> list;
        for (std::size_t i = 0; i < CaseTable<E>::rawValues.size(); ++i)
            list.append(static_cast<E>(i));
        return list;
    }();
    return cases;
}

template <CaseSet E> QString caseTypeName()
{
    return QString::fromLatin1(CaseTable<E>::typeName);
}

} // namespace zavik

// A case hashes as its raw value does.
template <zavik::CaseSet E> size_t qHash(E value, size_t seed)
{
    return qHash(zavik::rawValue(value), seed);
}
