#pragma once

#include <QStringList>
#include <QVariantList>

// One key of every row a presentation hands its view, as text: a column of the rows, to compare at once.
inline QStringList field(const QVariantList &rows, const QString &key)
{
    QStringList values;
    for (const QVariant &row : rows)
        values.append(row.toMap().value(key).toString());
    return values;
}
