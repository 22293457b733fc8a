#include "cleanup/disk_image_auto_eject_service.h"

DiskImageAutoEjectService::DiskImageAutoEjectService(std::chrono::seconds ejectionDelay, EventHandler onEvent)
    : m_ejectionDelay(ejectionDelay), m_onEvent(std::move(onEvent))
{
}

DiskImageAutoEjectService::~DiskImageAutoEjectService() = default;

void DiskImageAutoEjectService::start()
{
    m_isRunning = true;
}

void DiskImageAutoEjectService::stop()
{
    m_isRunning = false;
}

void DiskImageAutoEjectService::report(const Event &event) const
{
    if (m_onEvent) m_onEvent(event);
}
