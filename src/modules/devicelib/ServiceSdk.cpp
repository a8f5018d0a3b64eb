#include "devicelib/ServiceSdk.h"

#include "devicelib/services/Manager.h"

using namespace GX_LIB;

namespace {

CDvrManager& Manager()
{
    return CDvrManager::Instance();
}

// Of a transfer's failures, only those of the local file become the last error.
bool Transferred(int result)
{
    if (result == SDK_ERR_FILE)
        DvrSetLastError(result);
    return result == SDK_OK;
}

} // namespace

bool SDK_SetTalkEncode(SdkHandle handle, const SdkTalkEncoding* format)
{
    const auto device = Manager().CheckDevice(handle);
    if (!device || !format)
        return false;
    const SdkTalkFormat item{
        uint16_t(format->encodeType), uint16_t(format->bitsPerSample), uint32_t(format->sampleRate), {}};
    return device->SetInfo(kItemTalkFormat, &item, sizeof(item)) >= 0;
}

SdkHandle SDK_StartTalk(SdkHandle handle, void* user, SdkTalkCallback onAudio, int channel)
{
    const auto device = Manager().CheckDevice(handle);
    return device ? Manager().Talk().StartTalk(*device, user, onAudio, channel) : nullptr;
}

int SDK_TalkSendData(SdkHandle talk, const uint8_t* data, int length)
{
    return Manager().Talk().SendData(talk, AsSpan(data, length));
}

bool SDK_StopTalk(SdkHandle talk)
{
    return Manager().Talk().StopTalk(talk);
}

bool SDK_StartListen(SdkHandle handle)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Succeeded(Manager().Alarm().StartListen(*device));
}

bool SDK_StopListen(SdkHandle handle)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Succeeded(Manager().Alarm().StopListen(*device));
}

SdkHandle SDK_StartUpgrade(SdkHandle handle, const char* path, SdkUpgradeCallback onProgress, void* user)
{
    const auto device = Manager().CheckDevice(handle);
    return device ? Manager().Upgrade().StartUpgrade(*device, path, onProgress, user) : nullptr;
}

SdkHandle SDK_StartUpgradeUnless(SdkHandle handle, const char* path, SdkUpgradeCallback onProgress, void* user,
                                 SdkUpgradeAbandoned isAbandoned)
{
    const auto device = Manager().CheckDevice(handle);
    return device ? Manager().Upgrade().StartUpgrade(*device, path, onProgress, user, isAbandoned) : nullptr;
}

bool SDK_SendUpgrade(SdkHandle upgrade)
{
    return Succeeded(Manager().Upgrade().SendUpgrade(upgrade));
}

bool SDK_StopUpgrade(SdkHandle upgrade)
{
    return Succeeded(Manager().Upgrade().StopUpgrade(upgrade));
}

bool SDK_ImportDevFile(SdkHandle handle, const char* path)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Transferred(Manager().Control().ImportFile(*device, path));
}

bool SDK_ExportDevFile(SdkHandle handle, const char* path)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Transferred(Manager().Control().ExportFile(*device, path));
}

bool SDK_ImportDevFileEx(SdkHandle handle, const char* path, int value)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Transferred(Manager().Control().ImportFileEx(*device, path, value));
}

bool SDK_ExportDevFileEx(SdkHandle handle, const char* path, int value)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Transferred(Manager().Control().ExportFileEx(*device, path, value));
}
