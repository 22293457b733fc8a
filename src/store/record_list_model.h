#pragma once

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>
#include <QVariant>

#include <functional>
#include <utility>

// A read-only list of records for the views, with a `count` they can bind to. The store replaces the
// whole list when its property changes; these lists carry no editing state, so a reset loses nothing.
class RecordListModelBase : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return rowCount(); }

Q_SIGNALS:
    void countChanged();
};

// The value of one role of a record, the roles numbered from Qt::UserRole; none for another role.
template <typename T>
QVariant recordRoleValue(const QList<std::pair<QByteArray, std::function<QVariant(const T &)>>> &roles, const T &record,
                         int role)
{
    const int column = role - Qt::UserRole;
    if (column < 0 || column >= roles.size()) return {};
    return roles.at(column).second(record);
}

template <typename T>
QHash<int, QByteArray> recordRoleNames(const QList<std::pair<QByteArray, std::function<QVariant(const T &)>>> &roles)
{
    QHash<int, QByteArray> names;
    for (int i = 0; i < roles.size(); ++i)
        names.insert(Qt::UserRole + i, roles.at(i).first);
    return names;
}

template <typename T> class RecordListModel final : public RecordListModelBase {
public:
    // One role per entry, named for QML, with the function that reads it from a record.
    using Role = std::pair<QByteArray, std::function<QVariant(const T &)>>;

    explicit RecordListModel(QList<Role> roles, QObject *parent = nullptr)
        : RecordListModelBase(parent), m_roles(std::move(roles))
    {
    }

    void setRecords(const QList<T> &records)
    {
        const bool countChanges = records.size() != m_records.size();
        beginResetModel();
        m_records = records;
        endResetModel();
        if (countChanges) Q_EMIT countChanged();
    }
    // Lets go of the records without telling the views, so that the list they were set from can change
    // in place instead of in a copy; replaceRecordsAt follows before anything reads the rows again.
    void releaseRecords() { m_records = {}; }
    // Rows changed in place, the rest as they were: the views redraw those rows, and nothing copies the
    // whole list. `source` is the list the records were set from, with the rows already changed.
    void replaceRecordsAt(const QList<qsizetype> &rows, const QList<T> &source)
    {
        m_records = source;
        for (const qsizetype row : rows) {
            const QModelIndex changed = index(int(row));
            Q_EMIT dataChanged(changed, changed);
        }
    }
    const QList<T> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
        return recordRoleValue(m_roles, m_records.at(index.row()), role);
    }

    QHash<int, QByteArray> roleNames() const override { return recordRoleNames(m_roles); }

private:
    QList<Role> m_roles;
    QList<T> m_records;
};
