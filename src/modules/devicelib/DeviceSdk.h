// The C interface of the device network library. Any thread may call it. A failure shows in the result and in the
// calling thread's last error; a success leaves the last error alone. A callback must not stop its own stream.
#pragma once

#include "devicelib/SdkTypes.h"

extern "C" {

// Starts are counted; only the first one's callback is kept. Both functions always set the last error.
bool SDK_Init(SdkDisconnectCallback onDisconnect, void* user);
int SDK_Cleanup();

int SDK_GetLastError();
// For protocols that stand on the library and report results of their own in the same way.
void SDK_SetLastError(int code);

void SDK_SetMessageCallback(SdkMessageCallback onMessage, void* user);
// A callback also switches automatic reconnection on for later logins.
void SDK_SetReconnectCallback(SdkReconnectCallback onReconnect, void* user);
void SDK_SetNetParams(const SdkNetParams* params);
// Sent with every later login; cut at 1040 characters.
bool SDK_SetCustomID(const char* text);

// `user` is ANSI text. `argument` is the address of the serial number for kLoginRegistered and of the connection
// identifier for kLoginRelay, otherwise the protocol number (see kLoginWithoutProbe). The last four may be null.
SdkHandle SDK_LoginEx(const char* host, uint16_t port, const char* user, const char* password, int loginType,
                      intptr_t argument, SdkDeviceInfo* info, int* loginError, const char* firstKey,
                      const char* secondKey);
// Also ends the device's streams and playbacks.
bool SDK_Logout(SdkHandle device);

// Extra channels included; 1 for an unknown handle.
int SDK_GetChannelCount(SdkHandle device);
bool SDK_QueryDevInfo(SdkHandle device, SdkExtraChannels* record, int* length);
bool SDK_GetDevConfig(SdkHandle device, int command, void* buffer, int size, int* returnedSize, int waitMs);
// One page of a channel's files between two times, cut at `capacity`. Record type 255 finds all videos, 9 the pictures.
bool SDK_QueryRecordFile(SdkHandle device, int channel, int recordType, const SdkDateTime* start,
                         const SdkDateTime* end, DvrRecordFileInfo* files, int capacity, int* count, int waitMs);

// Takes an SdkPlayType and an SdkLinkType. Channels count from 0.
SdkHandle SDK_RealPlayByType(SdkHandle device, int channel, int playType, int linkType);
// Waits for a running call of the old callback. Frames that arrive while there is none are dropped.
bool SDK_SetRealDataCallBack(SdkHandle play, SdkRealDataCallback onData, void* user);
bool SDK_StopRealPlay(SdkHandle play);
bool SDK_MakeKeyFrame(SdkHandle device, int channel, int stream);

// Plays the part of `file` that lies between two times. At least one of the data callbacks is needed.
SdkHandle SDK_PlayBackByTime(SdkHandle device, const SdkDateTime* start, const SdkDateTime* end,
                             SdkProgressCallback onProgress, void* progressUser, SdkPlayBackItemCallback onItem,
                             void* dataUser, const DvrRecordFileInfo* file, SdkPlayBackDataCallback onData);
bool SDK_PausePlayBack(SdkHandle play, bool pause);
bool SDK_PlayBackControl(SdkHandle play, int code, int value);
// The number of frames received: the low word, then the high word.
bool SDK_GetDownloadPos(SdkHandle play, int32_t position[2]);
// Waits for a running callback of this playback.
bool SDK_StopPlayBack2(SdkHandle play);
}
