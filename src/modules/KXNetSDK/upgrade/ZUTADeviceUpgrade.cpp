#include "KXNetSDK/upgrade/ZUTADeviceUpgrade.h"

#include "KXMedia/KXMsg.h"
#include "devicelib/DeviceSdk.h"
#include "devicelib/ServiceSdk.h"
#include "kxbase/KXLog.h"

#include <array>
#include <climits>
#include <cstring>

namespace {

constexpr size_t kShortestPath = 6;
constexpr int kLoginWaitMs = 15'000;
constexpr int kCloudLoginWaitMs = 25'000;

constexpr size_t kAbilitiesSize = 32;
constexpr size_t kAbilityByte = 1;
constexpr int kCertificateAbility = 0;
constexpr int kDefaultWait = -1;

} // namespace

void IZUTADeviceUpgrade::FinalRelease()
{
    Close();
    delete this;
}

int IZUTADeviceUpgrade::Open(const CKXUrl& url)
{
    if (url.IsEmpty())
        return kBadArgument;
    CKXGuard guard(m_lock);
    if (m_device)
        return kWrongState;
    const int result = m_manager->GetDevice(m_device, url.Full(), &m_keys);
    if (result != kOk)
        return result;
    m_url = url.Full();
    m_device->Events().Connect(this, KXCallback<&IZUTADeviceUpgrade::OnDeviceEvent>);
    return kOk;
}

int IZUTADeviceUpgrade::Close()
{
    ZUTADevicePtr device;
    {
        CKXGuard guard(m_lock);
        IZUTADeviceUpgrade::StopUpgrade();
        device = std::move(m_device);
    }
    // Outside the lock, as disconnecting waits for a running callback.
    if (device)
        device->Events().Disconnect(this, KXCallback<&IZUTADeviceUpgrade::OnDeviceEvent>);
    return kOk;
}

IZUTADevice* IZUTADeviceUpgrade::Device() const
{
    CKXGuard guard(m_lock);
    return m_device.get();
}

int IZUTADeviceUpgrade::SetCredentials(const char* encrypt, const char* decrypt)
{
    ZUTADevicePtr previous;
    int result = kOk;
    {
        CKXGuard guard(m_lock);
        m_keys = StreamKeys::From(encrypt, decrypt, encrypt);
        if (!m_device)
            return kOk;
        if (m_device->HasLoginKeys(m_keys)) {
            m_device->SetMediaKey(encrypt);
            return kOk;
        }
        result = Rekey(previous);
    }
    // Outside the lock, as disconnecting waits for a running callback.
    if (previous)
        previous->Events().Disconnect(this, KXCallback<&IZUTADeviceUpgrade::OnDeviceEvent>);
    return result;
}

// Under m_lock: the device of the new keys takes the place of the one held, which goes to `previous`.
int IZUTADeviceUpgrade::Rekey(ZUTADevicePtr& previous)
{
    // A start that is queued on the device holds it by its address.
    const int state = m_status.GetState();
    if (m_upgrade || state == kUpgradeTransferring || state == kUpgradeWriting)
        return kWrongState;
    ZUTADevicePtr device;
    if (const int result = m_manager->GetDevice(device, m_url, &m_keys); result != kOk)
        return result;
    device->Events().Connect(this, KXCallback<&IZUTADeviceUpgrade::OnDeviceEvent>);
    previous = std::exchange(m_device, std::move(device));
    return kOk;
}

int IZUTADeviceUpgrade::Connect(void* user, KXSignalCallback callback)
{
    IZUTADevice* device = Device();
    if (!device || !callback)
        return kWrongState;
    int result = kOk;
    device->BetweenEvents([&] {
        result = m_stateEvents.Connect(user, callback);
        const std::optional<KXEvent> state = CurrentState(*device);
        if (result != kOk || !state)
            return;
        CKXMsg message(device->GetLoginResult());
        message.url = device->GetUrl();
        callback(user, this, *state, &message, 0);
    });
    return result;
}

int IZUTADeviceUpgrade::Disconnect(void* user, KXSignalCallback callback)
{
    return m_stateEvents.Disconnect(user, callback);
}

void IZUTADeviceUpgrade::OnDeviceEvent(void*, KXEvent code, void* data, intptr_t param)
{
    const auto* message = static_cast<const CKXMsg*>(data);
    if (const std::optional<KXEvent> state = StateEventOf(code, message ? message->GetValue() : kOk))
        m_stateEvents.Emit(this, *state, data, param);
}

// A page hears no value, so a refused login must not sound like an accepted one.
std::optional<KXEvent> IZUTADeviceUpgrade::StateEventOf(KXEvent code, int value)
{
    switch (code) {
    case KXEvent::DeviceLogin: return value == kOk ? KXEvent::DeviceLogin : KXEvent::DeviceDisconnected;
    case KXEvent::DeviceDisconnected:
    case KXEvent::DeviceReconnected: return code;
    default: return std::nullopt;
    }
}

std::optional<KXEvent> IZUTADeviceUpgrade::CurrentState(const IZUTADevice& device)
{
    switch (device.GetLoginState()) {
    case IZUTADevice::LoginState::LoggedIn:
        return device.GetDisconnectTime().IsSet() ? KXEvent::DeviceDisconnected : KXEvent::DeviceLogin;
    case IZUTADevice::LoginState::LoggedOut:
        return device.GetLoginResult() != kOk ? std::optional(KXEvent::DeviceDisconnected) : std::nullopt;
    default: return std::nullopt;
    }
}

int IZUTADeviceUpgrade::LoginWaitMs(const IZUTADevice& device)
{
    return device.IsCloudDevice() ? kCloudLoginWaitMs : kLoginWaitMs;
}

int IZUTADeviceUpgrade::CheckLogin()
{
    return m_device ? m_device->EnsureLogin(LoginWaitMs(*m_device)) : kWrongState;
}

int IZUTADeviceUpgrade::StartUpgrade(const char* path)
{
    if (!path || std::strlen(path) < kShortestPath)
        return kBadArgument;
    CKXGuard guard(m_lock);
    if (IZUTADeviceUpgrade::StopUpgrade() != kOk)
        return kWrongState;
    if (const int result = m_device->GetLoginResult(); result != kOk) {
        m_status.Reset(kUpgradeFailed);
        return result;
    }

    // Beforehand, as a small file may be done by the time that the calls return.
    m_status.Reset(kUpgradeWriting);
    m_hasVerdict = false;
    m_device->QueueStart(this, [self = KXRetain(this), device = m_device.get(), path = std::string(path),
                                ticket = m_ticket] { self->Begin(*device, path, ticket); });
    return kOk;
}

// On the device's task: the login and the device's acceptance may each take many seconds.
void IZUTADeviceUpgrade::Begin(IZUTADevice& device, const std::string& path, uint64_t ticket)
{
    SdkHandle upgrade = nullptr;
    if (device.EnsureLogin(LoginWaitMs(device)) == kOk && Await(ticket))
        upgrade = SDK_StartUpgradeUnless(device.GetMainLogin(), path.c_str(), OnProgress, this, IsStartAbandoned);
    if (upgrade && !SDK_SendUpgrade(upgrade))
        SDK_StopUpgrade(std::exchange(upgrade, nullptr));

    CKXGuard guard(m_lock);
    if (ticket != m_ticket) {
        if (upgrade)
            SDK_StopUpgrade(upgrade);
        return;
    }
    m_upgrade = upgrade;
    // A page learns of it in no other way.
    if (!upgrade)
        m_status.Reset(kUpgradeFailed);
}

// A stop that comes before the start's wait is noted by the library is seen at its first question.
bool IZUTADeviceUpgrade::Await(uint64_t ticket)
{
    CKXGuard guard(m_lock);
    m_waitingTicket = ticket;
    return ticket == m_ticket;
}

bool IZUTADeviceUpgrade::IsStartAbandoned(void* user)
{
    auto& self = *static_cast<IZUTADeviceUpgrade*>(user);
    CKXGuard guard(self.m_lock);
    return self.m_waitingTicket != self.m_ticket;
}

int IZUTADeviceUpgrade::StopUpgrade()
{
    CKXGuard guard(m_lock);
    if (!m_device)
        return kWrongState;
    ++m_ticket;
    if (const SdkHandle upgrade = std::exchange(m_upgrade, nullptr))
        SDK_StopUpgrade(upgrade);
    m_status.Reset(kUpgradeIdle);
    return kOk;
}

void IZUTADeviceUpgrade::OnProgress(SdkHandle, SdkHandle, int total, int value, void* user)
{
    IZUTADeviceUpgrade& self = *static_cast<IZUTADeviceUpgrade*>(user);
    // Blocks that were on their way when the device refused the file must not hide that from a page that polls.
    if (total != 0 && self.m_hasVerdict)
        return;
    self.m_hasVerdict = total == 0;

    CUpgradeStatus& status = self.m_status;
    if (total == 0)
        status.SetState(value == kSdkUpgradeSucceeded ? kUpgradeSucceeded : kUpgradeFailed);
    else if (total == kSdkUpgradeDeviceProgress)
        status.SetWritten(value);
    else
        status.SetTransferred(uint32_t(value), uint32_t(total));
    KX_Log(" status =  %d, progress = %d\n", status.GetState(), status.GetProgress());
}

int IZUTADeviceUpgrade::WhileIdle(const std::function<int(SdkHandle)>& call)
{
    CKXGuard guard(m_lock);
    const int result = m_upgrade ? kWrongState : CheckLogin();
    return result == kOk ? call(m_device->GetMainLogin()) : result;
}

int IZUTADeviceUpgrade::ImportConfig(const char* path)
{
    return WhileIdle([&](SdkHandle login) { return SDK_ImportDevFile(login, path); });
}

int IZUTADeviceUpgrade::ExportConfig(const char* path)
{
    return WhileIdle([&](SdkHandle login) { return SDK_ExportDevFile(login, path); });
}

int IZUTADeviceUpgrade::DownloadCert(const char* path, int value)
{
    return WhileIdle([&](SdkHandle login) { return SDK_ExportDevFileEx(login, path, value); });
}

int IZUTADeviceUpgrade::InstallCert(const char* path, int value)
{
    return WhileIdle([&](SdkHandle login) {
        return SDK_ImportDevFileEx(login, path, value) ? QueryAbility(kCertificateAbility) : 0;
    });
}

int IZUTADeviceUpgrade::QueryAbility(int bit)
{
    return WhileIdle([&](SdkHandle login) {
        std::array<uint8_t, kAbilitiesSize> abilities{};
        int size = 0;
        SDK_GetDevConfig(login, kSdkConfigAbilityBits, abilities.data(), int(abilities.size()), &size, kDefaultWait);
        return bit >= 0 && bit < CHAR_BIT && (abilities[kAbilityByte] & KX_Bit(bit)) != 0;
    });
}

int IZUTADeviceUpgrade::GetChannelCount()
{
    CKXGuard guard(m_lock);
    const int result = CheckLogin();
    return result == kOk ? SDK_GetChannelCount(m_device->GetMainLogin()) : result;
}
