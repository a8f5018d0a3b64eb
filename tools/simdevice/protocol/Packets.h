// The packets of the device protocol: a 32-byte header with the body length at 4.
#pragma once

#include "simdevice/Device.h"

namespace sim {

inline constexpr size_t kMaxPacketSize = 0x180000;
inline constexpr uint8_t kAllChannels = 255;

// What a client sends.
enum Command : uint8_t {
    kRawQuery = 0x00,
    kRawConfigure = 0x01,
    kLogin = 0x0A,
    kOpenMedia = 0x11,
    kMoveCamera = 0x12,
    kSwitchOutput = 0x1A,
    kSwitchRelay = 0x1B,
    kTalk = 0x1D,
    kOpenSerialPort = 0x20,
    kQueryStates = 0x23,
    kClock = 0x24,
    kSerialData = 0x25,
    kControl = 0x60,
    kText = 0x61,
    kSubscribe = 0x68,
    kControlMask = 0x6A,
    kKeyFrame = 0x80,
    kSetValue = 0x81,
    kQuerySelector = 0x82,
    kQueryExtra = 0x83,
    kPressKey = 0x99,
    kLoginTwin = 0xA0,
    kKeepAlive = 0xA1,
    kQueryLog = 0xA2,
    kQueryConfiguration = 0xA3,
    kQueryInformation = 0xA4,
    kSearch = 0xA5,
    kUsers = 0xA6,
    kQueryTitles = 0xA8,
    kProbe = 0xA9,
    kTalkSwitch = 0xC0,
    kConfigure = 0xC1,
    kPlay = 0xC2,
    kSetName = 0xC5,
    kSetTitles = 0xC6,
    kUpgrade = 0xC7,
    kStopPlay = 0xC9,
    kSteerPlay = 0xCA,
    kDownload = 0xCB,
    kPausePlay = 0xCC,
    kQueryStatistics = 0xCD,
    kCalibrate = 0xD1,
    kImportExtended = 0xD2,
    kExportExtended = 0xD3,
    kBind = 0xF1,
    kImport = 0xF5,
    kExport = 0xF8,
};

// What the device sends, where that is not the request's own command.
enum Reply : uint8_t {
    kAlarm = 0x69,
    kControlMaskReply = 0x6B,
    kLoginReply = 0xB0,
    kStateReply = 0xB1,
    kLogReply = 0xB2,
    kConfigurationReply = 0xB3,
    kInformationReply = 0xB4,
    kUsersReply = 0xB5,
    kSearchReply = 0xB6,
    kTitlesReply = 0xB8,
    kUpgradeReply = 0xBA,
    kPlayData = 0xBB,
    kLiveData = 0xBC,
    kUnknownCommand = 0xBE,
    kRegistration = 0xD1,
    kStatesReply = 0xE3,
    kStatisticsReply = 0xE4,
    kBindReply = 0xF3,
    kImportReply = 0xF6,
    kExportReply = 0xFB,
};

// A date and time as searches and plays carry it: a 16-bit year, then five bytes.
DateTime ReadDateTime(ByteView bytes, size_t offset);

// The size on the wire of the request with this header. Two requests are longer than their header says.
size_t RequestSize(ByteView header);

} // namespace sim
