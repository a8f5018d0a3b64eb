#include "KXNetSDK/manager/LibraryEvents.h"

#include "KXNetSDK/manager/ZUTAManager.h"
#include "kxbase/KXLog.h"

#include <mutex>

namespace {

// Held throughout a callback.
os::Mutex g_listenerLock;
IZUTAManager* g_listener = nullptr;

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
            return;
        }
        KX_Log("===>IZUTAManager(%s): Device Disconnected.LoginID = %p\n", NameOf(*device, address), login);
        device->Emit(KXEvent::DeviceDisconnected, kOk);
    });
}

void OnLibReconnect(SdkHandle login, const char* address, int, void* user)
{
    WithDevice(login, user, [&](IZUTADevice* device) {
        if (!device) {
            KX_Log("===>ZUTADevice(%s): Reconnect OK, but cannot find the device object.LoginID = %d\n", address,
                   NumberOf(login));
            return;
        }
        device->Emit(KXEvent::DeviceReconnected, kOk);
        KX_Log("===>ZUTADevice(%s): Reconnect OK.LoginID = %d\n", NameOf(*device, address), NumberOf(login));
    });
}

// The page asks the device for its alarms itself, so those that the library delivers end here.
void OnLibMessage(int, SdkHandle, const uint8_t*, int, const char*, int, void*) {}
