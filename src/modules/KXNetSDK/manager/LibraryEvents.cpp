#include "KXNetSDK/manager/LibraryEvents.h"

#include "KXNetSDK/manager/ZUTAManager.h"
#include "kxbase/KXLog.h"

#include <cstring>
#include <mutex>
#include <set>

namespace {

// Held throughout a callback.
os::Mutex g_listenerLock;
IZUTAManager* g_listener = nullptr;

// Taken inside g_listenerLock, or alone.
os::Mutex g_unclaimedLock;
std::set<SdkHandle> g_unclaimedLosses;

void SetUnclaimedLoss(SdkHandle login, bool isLost)
{
    const std::lock_guard lock(g_unclaimedLock);
    if (isLost)
        g_unclaimedLosses.insert(login);
    else
        g_unclaimedLosses.erase(login);
}

// Gives the handler the device of the login, or null. The look-up's reference may turn out to be the last one.
template <class Handler>
void WithDevice(SdkHandle login, void* user, Handler handle)
{
    const std::lock_guard lock(g_listenerLock);
    if (!user || user != g_listener)
        return;
    ZUTADevicePtr device;
    g_listener->FindByLoginHandle(device, login);
    handle(device.get());
}

const char* NameOf(const IZUTADevice& device, const char* address)
{
    return device.IsCloudDevice() ? device.GetCloudID() : address;
}

int NumberOf(SdkHandle login)
{
    return int(reinterpret_cast<intptr_t>(login));
}

} // namespace

bool TakeUnclaimedLoss(SdkHandle login)
{
    const std::lock_guard lock(g_unclaimedLock);
    return g_unclaimedLosses.erase(login) > 0;
}

void ListenToLibrary(IZUTAManager* manager)
{
    const std::lock_guard lock(g_listenerLock);
    g_listener = manager;
}

void StopListeningToLibrary(IZUTAManager* manager)
{
    const std::lock_guard lock(g_listenerLock);
    if (g_listener == manager)
        g_listener = nullptr;
}

void OnLibDisconnect(SdkHandle login, const char* address, int, void* user)
{
    WithDevice(login, user, [&](IZUTADevice* device) {
        if (!device) {
            KX_Log("===>ZUTADevice(%s): Disconnected, but cannot find the device object.LoginID = %d\n", address,
                   NumberOf(login));
            // The login that made it may be ending now.
            SetUnclaimedLoss(login, true);
            return;
        }
        KX_Log("===>IZUTAManager(%s): Device Disconnected.LoginID = %p\n", NameOf(*device, address), login);
        device->OnLinkLost();
    });
}

void OnLibReconnect(SdkHandle login, const char* address, int, void* user)
{
    WithDevice(login, user, [&](IZUTADevice* device) {
        if (!device) {
            KX_Log("===>ZUTADevice(%s): Reconnect OK, but cannot find the device object.LoginID = %d\n", address,
                   NumberOf(login));
            SetUnclaimedLoss(login, false);
            return;
        }
        device->OnLinkBack();
        KX_Log("===>ZUTADevice(%s): Reconnect OK.LoginID = %d\n", NameOf(*device, address), NumberOf(login));
    });
}

// The page asks the device for its alarms itself, so those that the library delivers end here.
void OnLibMessage(int type, SdkHandle login, const uint8_t* data, int length, const char*, int, void* user)
{
    int32_t loginError = 0;
    if (type != kSdkMessageReloginRefused || !data || length != int(sizeof(loginError)))
        return;
    std::memcpy(&loginError, data, sizeof(loginError));
    WithDevice(login, user, [&](IZUTADevice* device) {
        if (device)
            device->OnReloginRefused(loginError);
    });
}
