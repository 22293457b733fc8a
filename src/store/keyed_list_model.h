#pragma once

#include "store/record_list_model.h"

#include <QHash>
#include <QString>

// A list for views that are edited in place: a new list is applied as removals, moves, inserts and
// dataChanged by each record's key, never a reset, so a delegate being typed into keeps its focus, its
// draft and its highlight.
template <typename T> class KeyedListModel final : public RecordListModelBase {
public:
    using Role = typename RecordRoles<T>::Role;
    using Key = std::function<QString(const T &)>;

    KeyedListModel(Key key, QList<Role> roles, QObject *parent = nullptr)
        : RecordListModelBase(parent), m_key(std::move(key)), m_roles{std::move(roles)}
    {
    }

    const QList<T> &records() const { return m_records; }

    void setRecords(const QList<T> &records)
    {
        const qsizetype countBefore = m_records.size();
        QHash<QString, qsizetype> wanted; // key → position in `records`
        for (qsizetype i = 0; i < records.size(); ++i)
            wanted.insert(m_key(records[i]), i);

        for (qsizetype i = m_records.size() - 1; i >= 0; --i) {
            if (wanted.contains(m_key(m_records[i]))) continue;
            beginRemoveRows({}, int(i), int(i));
            m_records.removeAt(i);
            endRemoveRows();
        }
        // The kept records in their new order, then each one moved into its place from the front.
        QList<QString> order;
        for (const T &record : records)
            if (indexOf(m_key(record)) >= 0) order.append(m_key(record));
        for (qsizetype i = 0; i < order.size(); ++i) {
            const qsizetype from = indexOf(order[i], i);
            if (from == i) continue;
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_records.move(from, i);
            endMoveRows();
        }
        for (qsizetype i = 0; i < records.size(); ++i) {
            if (i < m_records.size() && m_key(m_records[i]) == m_key(records[i])) {
                if (!(m_records[i] == records[i])) {
                    m_records[i] = records[i];
                    Q_EMIT dataChanged(index(int(i)), index(int(i)));
                }
                continue;
            }
            beginInsertRows({}, int(i), int(i));
            m_records.insert(i, records[i]);
            endInsertRows();
        }
        if (countBefore != m_records.size()) Q_EMIT countChanged();
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        return m_roles.value(m_records.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return m_roles.names(); }

private:
    qsizetype indexOf(const QString &key, qsizetype from = 0) const
    {
        for (qsizetype i = from; i < m_records.size(); ++i)
            if (m_key(m_records[i]) == key) return i;
        return -1;
    }

    Key m_key;
    RecordRoles<T> m_roles;
    QList<T> m_records;
};
