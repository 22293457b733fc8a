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
    const QList<T> &records() const { return m_records; }

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_records.size()); }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int column = role - Qt::UserRole;
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) || column < 0 ||
            column >= m_roles.size())
            return {};
        return m_roles.at(column).second(m_records.at(index.row()));
    }

    QHash<int, QByteArray> roleNames() const override
    {
        QHash<int, QByteArray> names;
        for (int i = 0; i < m_roles.size(); ++i)
            names.insert(Qt::UserRole + i, m_roles.at(i).first);
        return names;
    }

private:
    QList<Role> m_roles;
    QList<T> m_records;
};
