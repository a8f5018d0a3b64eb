#include "ZUTANetSDK/DVRDeviceManager.h"

#include <algorithm>

namespace {

constexpr size_t kMostDevices = 1024;
constexpr int kSweepMs = 1000;

} // namespace

IDVRDeviceManager::IDVRDeviceManager() : CKXThread("DVRDeviceManager")
{
    Start();
}

IDVRDeviceManager::~IDVRDeviceManager()
{
    Stop();
    Sweep(true);
}

int IDVRDeviceManager::GetDevice(std::shared_ptr<IDVRDevice>& device, const CKXUrl& url)
{
    const CKXGuard guard(m_lock);
    const auto found =
        std::find_if(m_devices.begin(), m_devices.end(), [&](const auto& each) { return each->IsFor(url); });
    if (found != m_devices.end()) {
        device = *found;
        return kOk;
    }
    if (m_devices.size() == kMostDevices)
        return kWrongState;
    device = m_devices.emplace_back(std::make_shared<IDVRDevice>(url, [this] { return GetCustomId(); }));
    return device->Start(m_pool);
}

void IDVRDeviceManager::SetCustomId(const std::string& customId)
{
    const CKXGuard guard(m_lock);
    m_customId = customId;
}

std::string IDVRDeviceManager::GetCustomId()
{
    const CKXGuard guard(m_lock);
    return m_customId;
}

int IDVRDeviceManager::Run()
{
    for (CKXMessageT message; IsRunning(); Sweep(false))
        GetMessage(message, kSweepMs);
    return kOk;
}

// Only GetDevice makes a first further owner, so under the lock a count of 1 stays 1.
void IDVRDeviceManager::Sweep(bool evenIfUsed)
{
    std::vector<std::shared_ptr<IDVRDevice>> ended;
    {
        const CKXGuard guard(m_lock);
        for (auto& device : m_devices) {
            if (evenIfUsed || device.use_count() == 1)
                ended.push_back(std::move(device));
        }
        std::erase(m_devices, nullptr);
    }
    // Stopping waits for the device's pass, which may ask for the custom id.
    for (const auto& device : ended)
        device->Stop();
}
