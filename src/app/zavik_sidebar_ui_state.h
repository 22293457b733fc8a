#pragma once

#include "app/sidebar_activity_feed.h"
#include "model/observable_cases.h"
#include "model/sidebar_detail_cell.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <optional>

// What the sidebar's views show, shared with its controller: the controller writes it, the views read it,
// except the detail cell, which the ring cells set. Every setter notifies only on a change; absent values
// reach QML as null.
class ZavikSidebarUIState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    // A ZavikSidebarDetailCell, or null while no cell was hovered since the sidebar opened.
    Q_PROPERTY(QVariant detailCell READ detailCellValue WRITE setDetailCellValue NOTIFY detailCellChanged)
    Q_PROPERTY(bool isDropTargeted READ isDropTargeted NOTIFY isDropTargetedChanged)
    // Null while no message is shown.
    Q_PROPERTY(QVariant feedbackMessage READ feedbackMessageValue NOTIFY feedbackMessageChanged)
    Q_PROPERTY(qint64 volumeTotalBytes READ volumeTotalBytes NOTIFY volumeTotalBytesChanged)
    Q_PROPERTY(qint64 volumeAvailableBytes READ volumeAvailableBytes NOTIFY volumeAvailableBytesChanged)
    // A SidebarActivityFeed, or null.
    Q_PROPERTY(QVariant activity READ activityValue NOTIFY activityChanged)
    // The window is cut to what it draws (no compositing manager): its outline then changes at once rather
    // than animated, and the orb rests on its disc, so that nothing shows black beside what is drawn.
    Q_PROPERTY(bool isCutToShape READ isCutToShape NOTIFY isCutToShapeChanged)

public:
    using QObject::QObject;

    bool isOpen() const { return m_isOpen; }
    void setIsOpen(bool value);
    std::optional<ZavikSidebarDetailCell> detailCell() const { return m_detailCell; }
    void setDetailCell(std::optional<ZavikSidebarDetailCell> value);
    bool isDropTargeted() const { return m_isDropTargeted; }
    void setIsDropTargeted(bool value);
    std::optional<QString> feedbackMessage() const { return m_feedbackMessage; }
    void setFeedbackMessage(std::optional<QString> value);
    qint64 volumeTotalBytes() const { return m_volumeTotalBytes; }
    void setVolumeTotalBytes(qint64 value);
    qint64 volumeAvailableBytes() const { return m_volumeAvailableBytes; }
    void setVolumeAvailableBytes(qint64 value);
    std::optional<SidebarActivityFeed> activity() const { return m_activity; }
    void setActivity(std::optional<SidebarActivityFeed> value);
    bool isCutToShape() const { return m_isCutToShape; }
    void setIsCutToShape(bool value);

    QVariant detailCellValue() const;
    // Takes a cell's number; anything else (null, a number outside the cells) clears it.
    void setDetailCellValue(const QVariant &value);
    QVariant feedbackMessageValue() const;
    QVariant activityValue() const;

Q_SIGNALS:
    void isOpenChanged();
    void detailCellChanged();
    void isDropTargetedChanged();
    void feedbackMessageChanged();
    void volumeTotalBytesChanged();
    void volumeAvailableBytesChanged();
    void activityChanged();
    void isCutToShapeChanged();

private:
    template <typename T> void assign(T &field, T value, void (ZavikSidebarUIState::*changed)());

    bool m_isOpen = false;
    std::optional<ZavikSidebarDetailCell> m_detailCell;
    bool m_isDropTargeted = false;
    std::optional<QString> m_feedbackMessage;
    qint64 m_volumeTotalBytes = 0;
    qint64 m_volumeAvailableBytes = 0;
    std::optional<SidebarActivityFeed> m_activity;
    bool m_isCutToShape = false;
};
