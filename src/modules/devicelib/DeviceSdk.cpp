#include "devicelib/DeviceSdk.h"

#include "devicelib/services/DeviceState.h"
#include "devicelib/services/Manager.h"
#include "os/CodePage.h"

#include <cstring>

using namespace GX_LIB;

namespace {

constexpr size_t kLongestUser = 64;
constexpr size_t kLongestSerial = 48;
constexpr int kDevInfoWaitMs = 5000;

CDvrManager& Manager()
{
    return CDvrManager::Instance();
}

std::string TextOrEmpty(const char* text)
{
    return text ? text : "";
}

std::string DvrAnsiToUtf8(std::string_view text)
{
    return os::WideToUtf8(os::AnsiToWide(text));
}

// Nothing starts a server on which devices register, so no serial number is ever found.
int RefuseRegisteredLogin(const char* serial)
{
    return !serial || std::strlen(serial) > kLongestSerial ? SDK_ERR_PARAMETER : SDK_ERR_NO_DEVICE;
}

std::span<uint8_t> AsBuffer(void* buffer, int size)
{
    return {static_cast<uint8_t*>(buffer), buffer && size > 0 ? size_t(size) : 0};
}

} // namespace

bool SDK_Init(SdkDisconnectCallback onDisconnect, void* user)
{
    DvrSetLastError(Manager().Init(onDisconnect, user));
    return DvrGetLastError() >= 0;
}

int SDK_Cleanup()
{
    DvrSetLastError(Manager().Cleanup());
    return 0;
}

int SDK_GetLastError()
{
    return DvrGetLastError();
}

void SDK_SetLastError(int code)
{
    DvrSetLastError(code);
}

void SDK_SetMessageCallback(SdkMessageCallback onMessage, void* user)
{
    Manager().Events().SetMessageCallback(onMessage, user);
}

void SDK_SetReconnectCallback(SdkReconnectCallback onReconnect, void* user)
{
    Manager().Events().SetReconnectCallback(onReconnect, user);
}

void SDK_SetNetParams(const SdkNetParams* params)
{
    if (params)
        Manager().SetNetParams(*params);
}

bool SDK_SetCustomID(const char* text)
{
    if (text)
        DvrSetCustomId(text);
    return text != nullptr;
}

SdkHandle SDK_LoginEx(const char* host, uint16_t port, const char* user, const char* password, int loginType,
                      intptr_t argument, SdkDeviceInfo* info, int* loginError, const char* firstKey,
                      const char* secondKey)
{
    SdkDeviceInfo unwantedInfo;
    int unwantedError;
    int& error = loginError ? *loginError : unwantedError;
    error = kLoginNoError;

    if (!Manager().HasTransport())
        return FailWith(SDK_ERR_NOT_INIT);
    if (!host || !user || !password || std::strlen(user) > kLongestUser)
        return FailWith(SDK_ERR_PARAMETER);
    if (loginType == kLoginRegistered)
        return FailWith(RefuseRegisteredLogin(reinterpret_cast<const char*>(argument)));

    DvrLoginParams params{host, port, DvrCredentials{DvrAnsiToUtf8(user), password}, loginType};
    if (loginType == kLoginRelay) {
        params.relayId = TextOrEmpty(reinterpret_cast<const char*>(argument));
    } else {
        params.skipsProbe = argument == kLoginWithoutProbe;
        params.keys = {TextOrEmpty(firstKey), TextOrEmpty(secondKey)};
    }
    return Manager().Login(std::move(params), info ? *info : unwantedInfo, error);
}

bool SDK_Logout(SdkHandle handle)
{
    const auto device = Manager().CheckDevice(handle);
    return device && Succeeded(Manager().Logout(*device));
}

int SDK_GetChannelCount(SdkHandle handle)
{
    const auto device = Manager().CheckDevice(handle);
    return device ? device->Info().LiveChannelCount() : 1;
}

bool SDK_QueryDevInfo(SdkHandle handle, SdkExtraChannels* record, int* length)
{
    const auto device = Manager().CheckDevice(handle);
    if (!device)
        return false;
    if (!record || !length)
        return Succeeded(SDK_ERR_PARAMETER);
    return Succeeded(
        CDvrConfigModule::QueryDevState(*device, kStateExtraChannels, record->bytes, *length, kDevInfoWaitMs));
}

bool SDK_GetDevConfig(SdkHandle handle, int command, void* buffer, int size, int* returnedSize, int waitMs)
{
    int unwantedSize;
    int& length = returnedSize ? *returnedSize : unwantedSize;
    length = 0;
    const auto device = Manager().CheckDevice(handle);
    return device &&
           Succeeded(Manager().Config().GetDevConfig(*device, command, AsBuffer(buffer, size), length, waitMs));
}

bool SDK_QueryRecordFile(SdkHandle handle, int channel, int recordType, const SdkDateTime* start,
                         const SdkDateTime* end, DvrRecordFileInfo* files, int capacity, int* count, int waitMs)
{
    const auto device = Manager().CheckDevice(handle);
    if (!device)
        return false;
    if (!start || !end || !files || capacity <= 0 || !count || waitMs <= 0)
        return Succeeded(SDK_ERR_PARAMETER);
    const QueryValues search{.kind = recordType, .start = *start, .end = *end};
    return Succeeded(
        CDvrConfigModule::QueryRecords(*device, channel, search, {files, size_t(capacity)}, *count, waitMs));
}

SdkHandle SDK_RealPlayByType(SdkHandle handle, int channel, int playType, int linkType)
{
    const auto device = Manager().CheckDevice(handle);
    if (!device || playType < kPlayDefault || playType > kPlayPreview12)
        return nullptr;
    CDvrRealPlayModule& module = Manager().RealPlay();
    if (playType == kPlayPreviewAll || playType >= kPlayPreview1)
        return module.StartPreview(*device, playType == kPlayPreviewAll ? 0 : channel, playType);
    return module.StartRealPlay(*device, channel, playType == kPlayDefault ? 0 : playType - kPlayMainStream, linkType);
}

bool SDK_SetRealDataCallBack(SdkHandle play, SdkRealDataCallback onData, void* user)
{
    return Succeeded(Manager().RealPlay().SetDataCallback(play, onData, user));
}

bool SDK_StopRealPlay(SdkHandle play)
{
    return Succeeded(Manager().RealPlay().StopRealPlay(play));
}

bool SDK_MakeKeyFrame(SdkHandle handle, int channel, int stream)
{
    const auto device = Manager().CheckDevice(handle);
    if (device)
        CDvrRealPlayModule::MakeKeyFrame(*device, channel, stream);
    return bool(device);
}

SdkHandle SDK_PlayBackByTime(SdkHandle handle, const SdkDateTime* start, const SdkDateTime* end,
                             SdkProgressCallback onProgress, void* progressUser, SdkPlayBackItemCallback onItem,
                             void* dataUser, const DvrRecordFileInfo* file, SdkPlayBackDataCallback onData)
{
    const auto device = Manager().CheckDevice(handle);
    if (!device)
        return nullptr;
    if (!start || !end || !file)
        return FailWith(SDK_ERR_PARAMETER);
    return Manager().PlayBack().PlayBackByTime(*device, *file, *start, *end,
                                               {onProgress, progressUser, onItem, onData, dataUser});
}

bool SDK_PausePlayBack(SdkHandle play, bool pause)
{
    return Succeeded(Manager().PlayBack().Pause(play, pause));
}

bool SDK_PlayBackControl(SdkHandle play, int code, int value)
{
    return Succeeded(Manager().PlayBack().Control(play, code, value));
}

bool SDK_GetDownloadPos(SdkHandle play, int32_t position[2])
{
    const std::optional<uint64_t> frames = Manager().PlayBack().GetProgress(play);
    if (!frames || !position)
        return Succeeded(frames ? SDK_ERR_PARAMETER : SDK_ERR_INVALID_HANDLE);
    position[0] = int32_t(*frames);
    position[1] = int32_t(*frames >> 32);
    return true;
}

bool SDK_StopPlayBack2(SdkHandle play)
{
    return Succeeded(Manager().PlayBack().StopPlayBack(play));
}
