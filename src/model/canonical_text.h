#pragma once

// Value equality and hashing shared by every record: fields compare in declaration order, texts by
// Unicode canonical equivalence (so an NFD file name from one source equals the NFC one from another).
// A record opts in by exposing `auto fields() const { return std::tie(...); }`.

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <concepts>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

namespace zavik {

inline QString canonicalText(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

inline bool canonicalEqual(const QString &a, const QString &b)
{
    return a == b || canonicalText(a) == canonicalText(b);
}

template <typename T> bool canonicalEqual(const T &a, const T &b);
template <typename T> bool canonicalEqual(const std::optional<T> &a, const std::optional<T> &b);
template <typename T> bool canonicalEqual(const QList<T> &a, const QList<T> &b);
template <typename K, typename V> bool canonicalEqual(const QMap<K, V> &a, const QMap<K, V> &b);
template <typename... A> bool canonicalEqual(const std::tuple<A...> &a, const std::tuple<A...> &b);

template <typename T> bool canonicalEqual(const std::optional<T> &a, const std::optional<T> &b)
{
    if (a.has_value() != b.has_value()) return false;
    return !a || canonicalEqual(*a, *b);
}

template <typename T> bool canonicalEqual(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!canonicalEqual(a.at(i), b.at(i))) return false;
    return true;
}

template <typename K, typename V> bool canonicalEqual(const QMap<K, V> &a, const QMap<K, V> &b)
{
    if (a.size() != b.size()) return false;
    for (auto ia = a.cbegin(), ib = b.cbegin(); ia != a.cend(); ++ia, ++ib)
        if (!canonicalEqual(ia.key(), ib.key()) || !canonicalEqual(ia.value(), ib.value())) return false;
    return true;
}

template <typename... A> bool canonicalEqual(const std::tuple<A...> &a, const std::tuple<A...> &b)
{
    return [&]<std::size_t... I>(std::index_sequence<I...>)
    {
        return (canonicalEqual(std::get<I>(a), std::get<I>(b)) && ...);
    }
    (std::index_sequence_for<A...>{});
}

template <typename T> bool canonicalEqual(const T &a, const T &b)
{
    return a == b;
}

inline size_t canonicalHash(const QString &text, size_t seed = 0)
{
    return qHash(canonicalText(text), seed);
}

template <typename T> size_t canonicalHash(const T &value, size_t seed = 0);
template <typename T> size_t canonicalHash(const std::optional<T> &value, size_t seed = 0);
template <typename T> size_t canonicalHash(const QList<T> &list, size_t seed = 0);
template <typename K, typename V> size_t canonicalHash(const QMap<K, V> &map, size_t seed = 0);
template <typename... A> size_t canonicalHash(const std::tuple<A...> &tuple, size_t seed = 0);

template <typename T> size_t canonicalHash(const std::optional<T> &value, size_t seed)
{
    return value ? canonicalHash(*value, seed) : qHash(0, seed);
}

template <typename T> size_t canonicalHash(const QList<T> &list, size_t seed)
{
    QtPrivate::QHashCombine combine;
    for (const T &element : list)
        seed = combine(seed, canonicalHash(element));
    return seed;
}

template <typename K, typename V> size_t canonicalHash(const QMap<K, V> &map, size_t seed)
{
    QtPrivate::QHashCombine combine;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        seed = combine(combine(seed, canonicalHash(it.key())), canonicalHash(it.value()));
    return seed;
}

template <typename... A> size_t canonicalHash(const std::tuple<A...> &tuple, size_t seed)
{
    QtPrivate::QHashCombine combine;
    std::apply([&](const auto &...field) { ((seed = combine(seed, canonicalHash(field))), ...); }, tuple);
    return seed;
}

template <typename T> size_t canonicalHash(const T &value, size_t seed)
{
    // Qt has no qHash for enumerations; one without its own (case sets hash their raw values) hashes its
    // position.
    if constexpr (std::is_enum_v<T> && !requires { qHash(value, seed); })
        return qHash(std::to_underlying(value), seed);
    else
        return qHash(value, seed);
}

template <typename T>
concept ValueRecord = requires(const T &record)
{
    record.fields();
};

} // namespace zavik

// Records live in the global namespace; these give every ValueRecord its == (and so !=) and qHash.
template <zavik::ValueRecord T> bool operator==(const T &a, const T &b)
{
    return zavik::canonicalEqual(a.fields(), b.fields());
}

template <zavik::ValueRecord T> size_t qHash(const T &record, size_t seed)
{
    return zavik::canonicalHash(record.fields(), seed);
}
