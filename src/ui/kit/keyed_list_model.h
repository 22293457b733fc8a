#pragma once

#include "store/record_list_model.h"

#include <QSet>
#include <QUuid>

#include <algorithm>
#include <type_traits>

// A record's key unless the model is given another: its `id`.
struct RecordIdKey {
    template <typename T> auto operator()(const T &record) const { return record.id; }
};

// A list of keyed records that follows a republished list row by row: rows whose key survives
// stay (and only change when their record did), gone keys are removed, new ones inserted, moved ones
// moved. The views keep their scroll position and per-row state (focus, a draft being typed, a
// highlight), which a reset would throw away.
template <typename T, typename KeyOf = RecordIdKey> class KeyedListModel final : public RecordListModelBase {
public:
    using Role = std::pair<QByteArray, std::function<QVariant(const T &)>>;
    using Key = std::decay_t<std::invoke_result_t<KeyOf, const T &>>;

    explicit KeyedListModel(QList<Role> roles, QObject *parent = nullptr)
        : RecordListModelBase(parent), m_roles(std::move(roles))
    {
    }

    void setRecords(const QList<T> &next)
    {
        const qsizetype countBefore = m_records.size();
        QSet<Key> nextIDs;
        nextIDs.reserve(next.size());
        for (const T &record : next)
            nextIDs.insert(m_keyOf(record));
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
    // New records ahead of the rows, none of whose keys is listed yet: one insertion, the rows below untouched.
    void insertAtTop(const QList<T> &fresh)
    {
        if (fresh.isEmpty()) return;
        beginInsertRows({}, 0, int(fresh.size()) - 1);
        // From the last: each goes into the room the list keeps ahead of its rows, and no blank record
        // (a log makes itself an id) is made to be overwritten.
        for (auto record = fresh.crbegin(); record != fresh.crend(); ++record)
            m_records.prepend(*record);
        endInsertRows();
        Q_EMIT countChanged();
    }
    // Takes away the rows with these keys, the others staying as they are. Rows leave from the end (a full
    // history's oldest), so the search from there stops once every key was found.
    void removeKeys(const QSet<Key> &keys)
    {
        const qsizetype countBefore = m_records.size();
        removeWhere([&keys](const Key &key) { return keys.contains(key); }, keys.size());
        if (countBefore != m_records.size()) Q_EMIT countChanged();
    }

    // Every row's values changed (the language, say), the rows themselves did not.
    void refreshAllRows()
    {
        if (!m_records.isEmpty()) Q_EMIT dataChanged(index(0), index(int(m_records.size()) - 1));
    }
    void refreshRow(const Key &id)
    {
        for (qsizetype row = 0; row < m_records.size(); ++row)
            if (m_keyOf(m_records.at(row)) == id) Q_EMIT dataChanged(index(int(row)), index(int(row)));
    }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        return recordRoleValue(m_roles, m_records.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return recordRoleNames(m_roles); }

private:
    // Removes rows whose id is gone.
    void removeAbsent(const QSet<Key> &nextIDs)
    {
        removeWhere([&nextIDs](const Key &key) { return !nextIDs.contains(key); });
    }

    // Removes the rows whose key `goes`, one contiguous run at a time from the end, `most` rows at most.
    template <typename Goes> void removeWhere(const Goes &goes, qsizetype most = -1)
    {
        qsizetype removed = 0;
        for (qsizetype last = m_records.size() - 1; last >= 0 && removed != most;) {
            if (!goes(m_keyOf(m_records.at(last)))) {
                --last;
                continue;
            }
            qsizetype first = last;
            while (first > 0 && goes(m_keyOf(m_records.at(first - 1))))
                --first;
            beginRemoveRows({}, int(first), int(last));
            m_records.remove(first, last - first + 1);
            endRemoveRows();
            removed += last - first + 1;
            last = first - 1;
        }
    }

    // Every remaining id is in `next`; brings the rows into its order, inserting runs of new ids.
    void followOrder(const QList<T> &next)
    {
        QSet<Key> present;
        present.reserve(m_records.size());
        for (const T &record : m_records)
            present.insert(m_keyOf(record));
        for (qsizetype row = 0; row < next.size();) {
            const T &wanted = next.at(row);
            const Key wantedKey = m_keyOf(wanted);
            if (row < m_records.size() && m_keyOf(m_records.at(row)) == wantedKey) {
                if (!(m_records.at(row) == wanted)) {
                    m_records[row] = wanted;
                    Q_EMIT dataChanged(index(int(row)), index(int(row)));
                }
                ++row;
                continue;
            }
            if (!present.contains(wantedKey)) {
                qsizetype end = row + 1;
                while (end < next.size() && !present.contains(m_keyOf(next.at(end))))
                    ++end;
                beginInsertRows({}, int(row), int(end - 1));
                // In place: rebuilding the whole list for each run of new rows made a republished list
                // with many interleaved new rows quadratic in copies.
                if (m_records.isEmpty() && end == next.size()) {
                    m_records = next; // every row is new: shared, not copied record by record
                } else if (row == m_records.size()) {
                    m_records.append(next.sliced(row, end - row));
                } else {
                    m_records.insert(row, end - row, T{});
                    std::copy(next.cbegin() + row, next.cbegin() + end, m_records.begin() + row);
                }
                endInsertRows();
                row = end;
                continue;
            }
            // Rows before `row` already match `next`, so the wanted one sits further down.
            qsizetype from = row + 1;
            while (m_keyOf(m_records.at(from)) != wantedKey)
                ++from;
            beginMoveRows({}, int(from), int(from), {}, int(row));
            m_records.move(from, row);
            endMoveRows();
        }
    }

    [[no_unique_address]] KeyOf m_keyOf;
    QList<Role> m_roles;
    QList<T> m_records;
};
