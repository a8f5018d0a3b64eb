#include "KXNetSDK/cloud/MRVCheckConnect.h"

#include "KXNetSDK/cloud/CloudDevices.h"

#include <algorithm>

namespace {

constexpr int kPassIntervalMs = 200;
constexpr uint64_t kLongestOfflineMs = 60'000;

} // namespace

void IMRVCheckConnect::AddDevice(INIMBDevice& device)
{
    CKXGuard guard(m_lock);
    if (!IsRunning())
        Start();
    if (std::none_of(m_devices.begin(), m_devices.end(), [&](const Entry& entry) { return entry.device == &device; }))
        m_devices.push_back({&device, os::TickMs()});
}

void IMRVCheckConnect::RemoveDevice(const INIMBDevice& device)
{
    CKXGuard guard(m_lock);
    std::erase_if(m_devices, [&](const Entry& entry) { return entry.device == &device; });
}

// One reset a pass.
int IMRVCheckConnect::Run()
{
    while (IsRunning()) {
        CKXMessageT message;
        GetMessage(message, kPassIntervalMs);
        CKXGuard guard(m_lock);
        if (!m_devices.empty() && os::TickMs() - m_devices.front().addedAtMs > kLongestOfflineMs) {
            m_devices.front().device->ResetCloudID();
            m_devices.erase(m_devices.begin());
        }
    }
    return kOk;
}
