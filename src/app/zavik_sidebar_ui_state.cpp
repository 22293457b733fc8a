/*
 * Funnels each setter through one template that compares, stores and then emits the signal it was
 * handed, so a slot reading the property already sees the new value. The optional fields leave for
 * QML through the QVariant getters. A detail cell written from QML is first narrowed to a known
 * cell, then takes the same path as a write from C++.
 */
#include "app/zavik_sidebar_ui_state.h"

// T is deduced from both field and value, so a setter's parameter must have exactly the field's
// type.
template <typename T> void ZavikSidebarUIState::assign(T &field, T value, void (ZavikSidebarUIState::*changed)())
{
    if (field == value) return;
    field = std::move(value);
    Q_EMIT(this->*changed)();
}

void ZavikSidebarUIState::setIsOpen(bool value)
{
    assign(m_isOpen, value, &ZavikSidebarUIState::isOpenChanged);
}

void ZavikSidebarUIState::setDetailCell(std::optional<ZavikSidebarDetailCell> value)
{
    assign(m_detailCell, value, &ZavikSidebarUIState::detailCellChanged);
}

void ZavikSidebarUIState::setIsDropTargeted(bool value)
{
    assign(m_isDropTargeted, value, &ZavikSidebarUIState::isDropTargetedChanged);
}

void ZavikSidebarUIState::setFeedbackMessage(std::optional<QString> value)
{
    assign(m_feedbackMessage, std::move(value), &ZavikSidebarUIState::feedbackMessageChanged);
}

void ZavikSidebarUIState::setVolumeTotalBytes(qint64 value)
{
    assign(m_volumeTotalBytes, value, &ZavikSidebarUIState::volumeTotalBytesChanged);
}

void ZavikSidebarUIState::setVolumeAvailableBytes(qint64 value)
{
    assign(m_volumeAvailableBytes, value, &ZavikSidebarUIState::volumeAvailableBytesChanged);
}

void ZavikSidebarUIState::setActivity(std::optional<SidebarActivityFeed> value)
{
    assign(m_activity, value, &ZavikSidebarUIState::activityChanged);
}

void ZavikSidebarUIState::setIsCutToShape(bool value)
{
    assign(m_isCutToShape, value, &ZavikSidebarUIState::isCutToShapeChanged);
}

QVariant ZavikSidebarUIState::detailCellValue() const
{
    // A variant holding nullptr arrives in QML as null, while a default-constructed one would
    // arrive as undefined.
    return m_detailCell ? QVariant(int(*m_detailCell)) : QVariant::fromValue(nullptr);
}

void ZavikSidebarUIState::setDetailCellValue(const QVariant &value)
{
    bool ok = false;
    const int cell = value.toInt(&ok);
    // The range test relies on overview and disk being the lowest and highest cells; a cell
    // numbered outside them would be cleared instead of set.
    const bool known = ok && value.isValid() && cell >= int(ZavikSidebarDetailCell::overview) &&
                       cell <= int(ZavikSidebarDetailCell::disk);
    setDetailCell(known ? std::optional(ZavikSidebarDetailCell(cell)) : std::nullopt);
}

QVariant ZavikSidebarUIState::feedbackMessageValue() const
{
    return m_feedbackMessage ? QVariant(*m_feedbackMessage) : QVariant::fromValue(nullptr);
}

QVariant ZavikSidebarUIState::activityValue() const
{
    return m_activity ? QVariant::fromValue(*m_activity) : QVariant::fromValue(nullptr);
}
