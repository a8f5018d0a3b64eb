// The records, callbacks and error codes of the device network library's C interface.
#pragma once

#include <cstdint>

// A device, stream, playback, talk or upgrade. Callers compare handles and pass them back, and never look inside.
using SdkHandle = void*;

// What SDK_GetLastError answers.
enum SdkError : int {
    SDK_OK = 0,
    SDK_ALREADY_STARTED = 1,
    SDK_ERR_FAILED = -1,
    SDK_ERR_GENERAL = int(0x80000001),
    SDK_ERR_TIMEOUT = int(0x80000002),
    SDK_ERR_NO_RESULT = int(0x80000003),
    SDK_ERR_INVALID_HANDLE = int(0x80000004),
    SDK_ERR_OPEN_CHANNEL = int(0x80000005),
    SDK_ERR_CLOSE_CHANNEL = int(0x80000006),
    SDK_ERR_PARAMETER = int(0x80000007),
    SDK_ERR_INIT = int(0x80000008),
    SDK_ERR_CLEANUP = int(0x80000009),
    SDK_ERR_FILE = int(0x80000013),
    SDK_ERR_NO_VALUE = int(0x80000015),
    SDK_ERR_NOT_INIT = int(0x8000001D),
    SDK_ERR_NO_DEVICE = int(0x80000050),
    // Login error numbers 1 to 12 count up from here, except that 8 and 9 change places.
    SDK_ERR_LOGIN_FIRST = int(0x80000064),
    SDK_ERR_LOGIN_CONNECT = int(0x8000006B),
    SDK_ERR_LOGIN_OTHER = int(0x8000006C),
    SDK_ERR_PLAY_CONTROL = int(0x8000007C),
};

// The login error numbers that the library makes itself. A device's refusal gives its reason + 1.
enum SdkLoginError : int {
    kLoginNoError = 0,
    kLoginWrongPassword = 1, // a refusal
    kLoginUnknownUser = 2,   // a refusal
    kLoginNoAnswer = 3,
    kLoginNoResource = 7,
    kLoginNoConnection = 9,
    kLoginUnsupportedSecurity = 12,
};

enum DvrLoginType : int {
    kLoginTcp = 0,
    kLoginTcpMarked = 1, // as kLoginTcp, with a mark in the request
    kLoginRegistered = 2,
    kLoginMulticast = 3,
    kLoginUdp = 4,
    kLoginTcpV6 = 5,
    kLoginRelay = 103,
    kLoginServiceSubLink = 555,
};

// As the login argument of an ordinary login type, this number skips the version probe.
inline constexpr intptr_t kLoginWithoutProbe = 1;

enum SdkLinkType : int { kLinkTcp = 0, kLinkUdp = 1, kLinkMulticast = 2, kLinkTcpV6 = 3, kLinkDefault = 0xFFFF };

enum SdkPlayType : int {
    kPlayDefault = 0,
    kPlayPreviewAll = 1,
    kPlayMainStream = 2,
    kPlaySecondStream = 3,
    kPlayThirdStream = 4,
    kPlayFourthStream = 5,
    kPlayPreview1 = 6,
    kPlayPreview4 = 7,
    kPlayPreview8 = 8,
    kPlayPreview9 = 9,
    kPlayPreview16 = 10,
    kPlayPreview6 = 11,
    kPlayPreview12 = 12,
};

// What a playback's data callbacks are given.
enum SdkDataKind : int { kSdkDataFrame = 0, kSdkDataPicture = 1 };

// What a playback's first data callback may answer. Any other value takes the frame.
enum SdkDataAnswer : int {
    kSdkDataRefused = 0, // the frame is offered again
    kSdkDataTaken = 1,
    kSdkDataPause = 2,  // refuses the frame and asks the device to pause
    kSdkDataResume = 3, // takes the frame and asks the device to go on
    kSdkDataBusy = 4,   // as kSdkDataRefused
};

// What a playback's progress callback is given in place of the kilobytes reached.
enum SdkProgressMark : int {
    kSdkProgressEnd = -1,      // the device has sent all of it
    kSdkProgressLinkLost = -2, // the link that carried it was lost: it will send no more
};

// A message that the message callback gets beside the alarms: a device has refused the new login after its link came
// back, and will not be asked again. Its data is the login error number, 32-bit.
inline constexpr int kSdkMessageReloginRefused = 0x7FFF0001;

// The only command that SDK_GetDevConfig answers; its record has 32 bytes.
inline constexpr int kSdkConfigAbilityBits = 177;
inline constexpr int kSdkDefaultWait = -1;

struct SdkDeviceInfo {
    char serial[48];
    uint8_t countA;
    uint8_t countB;
    uint8_t countC;
    uint8_t deviceType;
    uint8_t channelCount;
    uint8_t protocolVersion;
};

// The device's record of the channels that it has beyond its ordinary ones.
struct SdkExtraChannels {
    uint8_t bytes[24];
};

struct SdkTalkFormat {
    uint16_t encodeType;
    uint16_t bitsPerSample;
    uint32_t sampleRate;
    uint8_t reserved[64];
};

struct SdkNetParams {
    int32_t loginWaitMs; // for registered and relay logins
    int32_t connectTimeoutMs;
    int32_t ignored2;
    int32_t ignored3;
    int32_t configWaitMs; // the default wait of SDK_GetDevConfig
    int32_t ignored5;
    int32_t loginOption;
};

// The device's wall clock.
struct SdkDateTime {
    int32_t year, month, day, hour, minute, second;
    bool operator==(const SdkDateTime&) const = default;
};

// One recording or stored picture of a device.
struct DvrRecordFileInfo {
    int32_t channel; // from 0
    char fileName[256];
    uint32_t fileSize; // kilobytes
    SdkDateTime start;
    SdkDateTime end;
    uint32_t diskNumber;
    uint32_t startCluster;
    uint32_t recordKind;
    uint32_t firstPosition;
    uint32_t secondPosition;
    uint32_t trailingPosition; // the file type: kSdkDataPicture for a stored picture
    uint32_t hasExplicitEnd;
    uint32_t explicitEnd;
    uint32_t spare;
};
static_assert(sizeof(DvrRecordFileInfo) == 348);

// These run on the library's event thread.
using SdkDisconnectCallback = void (*)(SdkHandle device, const char* address, int port, void* user);
using SdkReconnectCallback = void (*)(SdkHandle device, const char* address, int port, void* user);
using SdkMessageCallback = void (*)(int type, SdkHandle device, const uint8_t* data, int length, const char* address,
                                    int port, void* user);

// One frame with its 20-byte header, on the live delivery thread; for a preview, one packet's body, on the network
// worker. The kind is always 0. The bytes are valid during the call.
using SdkRealDataCallback = void (*)(SdkHandle play, int kind, const uint8_t* data, int length, void* user);

// Frames and progress come on the playback delivery thread, picture data and its progress on the network worker. Both
// may come before SDK_PlayBackByTime has returned. At the end `reachedKb` is -1.
using SdkProgressCallback = void (*)(SdkHandle play, int totalKb, int reachedKb, void* user);
// Data callback 1 answers an SdkDataAnswer. For a frame, `item` points to its GX_LIB::CAutoBufferPtr, which may be
// copied to keep it; for a picture, to its bytes.
using SdkPlayBackItemCallback = int (*)(SdkHandle play, int kind, const void* item, int length, void* user);
// Data callback 2 gets the bytes of whatever was not refused.
using SdkPlayBackDataCallback = void (*)(SdkHandle play, int kind, const uint8_t* data, int length, void* user);
