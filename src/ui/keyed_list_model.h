#pragma once

#include "store/record_list_model.h"

#include <QSet>
#include <QUuid>

// A list of records with an `id` that follows a republished list row by row: rows whose id survives
// stay (and only change when their record did), gone ids are removed, new ones inserted, moved ones
// moved. The views keep their scroll position and per-row state, which a reset would throw away.
template <typename T> class KeyedListModel final : public RecordListModelBase {
public:
    using Role = std::pair<QByteArray, std::function<QVariant(const T &)>>;

    explicit KeyedListModel(QList<Role> roles, QObject *parent = nullptr)
        : RecordListModelBase(parent), m_roles(std::move(roles))
    {
    }

    void setRecords(const QList<T> &next)
    {
        const qsizetype countBefore = m_records.size();
        QSet<QUuid> nextIDs;
        nextIDs.reserve(next.size());
        for (const T &record : next)
            nextIDs.insert(record.id);
        if (nextIDs.size() != next.size()) {
            // Ids that repeat cannot be followed; a reset still shows the right rows.
            beginResetModel();
            m_records = next;
            endResetModel();
        } else {
            removeAbsent(nextIDs);
            followOrder(next);
        }
        if (countBefore != m_records.size()) Q_EMIT countChanged();
    }
    const QList<T> &records() const { return m_records; }

    // Every row's values changed (the language, say), the rows themselves did not.
    void refreshAllRows()
    {
        if (!m_records.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_records.size()) - 1));
    }
    void refreshRow(const QUuid &id)
    {
        for (qsizetype row = 0; row < m_records.size(); ++row)
            if (m_records.at(row).id == id) Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        return recordRoleValue(m_roles, m_records.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return recordRoleNames(m_roles); }

private:
    // Removes rows whose id is gone, one contiguous run at a time from the end.
    void removeAbsent(const QSet<QUuid> &nextIDs)
    {
        for (qsizetype last = m_records.size() - 1; last >= 0;) {
            if (nextIDs.contains(m_records.at(last).id)) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && !nextIDs.contains(m_records.at(first - 1).id))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_records.remove(first, last - first + 1);
            endRemoveRows();
            last = first - 1;
        }
    }

    // Every remaining id is in `next`; brings the rows into its order, inserting runs of new ids.
    void followOrder(const QList<T> &next)
    {
        QSet<QUuid> present;
        present.reserve(m_records.size());
        for (const T &record : m_records)
            present.insert(record.id);
        for (qsizetype row = 0; row < next.size();) {
            const T &wanted = next.at(row);
            if (row < m_records.size() && m_records.at(row).id == wanted.id) {
                if (!(m_records.at(row) == wanted)) {
                    m_records[row] = wanted;
                    Q_EMIT dataChanged(index(int(row)), index(int(row)));
                }
                ++row;
                continue;
            }
            if (!present.contains(wanted.id)) {
                qsizetype end = row + 1;
                while (end < next.size() && !present.contains(next.at(end).id))
                    ++end;
                beginInsertRows({}, int(row), int(end - 1));
                m_records = m_records.first(row) + next.mid(row, end - row) + m_records.sliced(row);
                endInsertRows();
                row = end;
                continue;
            }
            // Rows before `row` already match `next`, so the wanted one sits further down.
            qsizetype from = row + 1;
            while (m_records.at(from).id != wanted.id)
                ++from;
            beginMoveRows({}, int(from), int(from), {}, int(row));
            m_records.move(from, row);
            endMoveRows();
        }
    }

    QList<Role> m_roles;
    QList<T> m_records;
};
