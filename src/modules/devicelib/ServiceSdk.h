// The C interface of the device network library, continued: talk, alarms, upgrade and device files.
// What DeviceSdk.h says of threads and errors holds here too.
#pragma once

#include "devicelib/SdkTypes.h"

struct SdkTalkEncoding {
    int32_t encodeType; // 0 to 5, or kSdkTalkAskDevice; any other counts as 0
    int32_t bitsPerSample;
    int32_t sampleRate;
};
// Type 1 if the device lists it, else 0.
inline constexpr int kSdkTalkAskDevice = 0xFFFF;
inline constexpr int kSdkAudioFromDevice = 2;
// The device has ended the talk: no frame, and nothing more is heard or sent. The talk still has to be stopped.
inline constexpr int kSdkTalkEndedByDevice = 3;

// One frame with its 20-byte header, on the talk delivery thread, from kSdkAudioFromDevice; or, once, the end that the
// device has made. The bytes are valid during the call, which may come before SDK_StartTalk has returned and must not
// start or stop a talk.
using SdkTalkCallback = void (*)(SdkHandle talk, const uint8_t* frame, int length, int source, void* user);

// Called with (file size, bytes sent) for each block, on the upload thread; with (0, kSdkUpgradeSucceeded) or
// (0, kSdkUpgradeFailed) at the end; with (kSdkUpgradeDeviceProgress, the device's own figure). What the device says
// comes on the network worker. One call at a time.
using SdkUpgradeCallback = void (*)(SdkHandle device, SdkHandle upgrade, int total, int sent, void* user);
inline constexpr int kSdkUpgradeSucceeded = -1;
inline constexpr int kSdkUpgradeFailed = -2;
inline constexpr int kSdkUpgradeDeviceProgress = -1;
// Asked, with the start's user value, while a start waits for the device: true gives it up.
using SdkUpgradeAbandoned = bool (*)(void* user);

extern "C" {

// For the device's later talks.
bool SDK_SetTalkEncode(SdkHandle device, const SdkTalkEncoding* format);
// A device has one talk at a time.
SdkHandle SDK_StartTalk(SdkHandle device, void* user, SdkTalkCallback onAudio, int channel);
// The length; 0 when the link refuses, -1 for a bad handle or argument. The bytes leave as they are.
int SDK_TalkSendData(SdkHandle talk, const uint8_t* data, int length);
// Waits for a running callback of this talk.
bool SDK_StopTalk(SdkHandle talk);

// Alarms go to the callback of SDK_SetMessageCallback. A second start changes nothing; a logout also stops.
bool SDK_StartListen(SdkHandle device);
bool SDK_StopListen(SdkHandle device);

// Announces the file and waits up to 30 s for the device to accept it. SDK_SendUpgrade then starts the upload. A logout
// of the device, or the library's end, ends the wait at once.
SdkHandle SDK_StartUpgrade(SdkHandle device, const char* path, SdkUpgradeCallback onProgress, void* user);
// The same, and the wait also ends, with no upgrade, once `isAbandoned` gives true; it is asked every 100 ms.
SdkHandle SDK_StartUpgradeUnless(SdkHandle device, const char* path, SdkUpgradeCallback onProgress, void* user,
                                 SdkUpgradeAbandoned isAbandoned);
bool SDK_SendUpgrade(SdkHandle upgrade);
// Waits for a running callback of this upgrade, unless it is called from one.
bool SDK_StopUpgrade(SdkHandle upgrade);

// These wait for the device's answer. An export that fails leaves the file at `path` as it was.
bool SDK_ImportDevFile(SdkHandle device, const char* path);
bool SDK_ExportDevFile(SdkHandle device, const char* path);
// The value tells the device which of its files is meant.
bool SDK_ImportDevFileEx(SdkHandle device, const char* path, int value);
bool SDK_ExportDevFileEx(SdkHandle device, const char* path, int value);
}
