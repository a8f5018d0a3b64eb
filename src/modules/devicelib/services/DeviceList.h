#pragma once

#include "devicelib/device/Device.h"

namespace GX_LIB {

// The devices that are logged in. Safe on any thread.
class CDeviceList {
public:
    void Add(KXPtr<CDvrDevice> device)
    {
        std::lock_guard lock(m_lock);
        m_devices.push_back(std::move(device));
    }

    // The caller holds the device.
    void Remove(const CDvrDevice& device)
    {
        std::lock_guard lock(m_lock);
        std::erase(m_devices, &device);
    }

    KXPtr<CDvrDevice> Find(SdkHandle handle) const
    {
        std::lock_guard lock(m_lock);
        const auto found = std::find(m_devices.begin(), m_devices.end(), static_cast<const CDvrDevice*>(handle));
        return found == m_devices.end() ? nullptr : *found;
    }

    std::vector<KXPtr<CDvrDevice>> All() const
    {
        std::lock_guard lock(m_lock);
        return m_devices;
    }

private:
    mutable os::Mutex m_lock;
    std::vector<KXPtr<CDvrDevice>> m_devices;
};

} // namespace GX_LIB
