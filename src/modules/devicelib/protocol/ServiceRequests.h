// The requests of talk, alarms, upgrade, file transfer and the small channels.
#pragma once

#include "devicelib/protocol/Packet.h"

namespace GX_LIB {

struct TalkValues {
    int talkValue = 0;
    uint32_t formatWord = 0; // the encode type in both halves
    int bitsPerSample = 0;
    int sampleRate = 0;
};
DvrRequest BuildTalkSwitch(const TalkValues& talk, bool open);
DvrRequest BuildTalkData(const TalkValues& talk, ByteSpan audio);

enum DvrListenMode : int { kListenPlain = 0, kListenExtended = 1 };
DvrRequest BuildAlarmListening(int mode, uint32_t alarmMask);

// A path that holds this names a folder of calibration tables, which travel under a command of their own.
inline constexpr std::string_view kCalibrationMarker = "Calibratiom_Stitching_2DLUT_Gen_Tool_2Cam_1_4_8/Result";
inline bool IsCalibrationPath(std::string_view path)
{
    return path.find(kCalibrationMarker) != path.npos;
}
inline constexpr size_t kUpgradeBlockSize = 0x8000;

struct UpgradeValues {
    std::string path;
    int kind = 0;
    uint32_t size = 0;
    bool endFlag = false;
};
// All zero for an ordinary upgrade.
struct CalibrationTag {
    uint32_t value = 0;
    uint8_t marker = 0;
};
Bytes BuildUpgradeStart(const UpgradeValues& upgrade);
DvrRequest BuildUpgradeData(int kind, uint32_t blockNumber, ByteSpan block, CalibrationTag tag = {});
Bytes BuildUpgradeEnd(const UpgradeValues& upgrade, uint32_t blockNumber, CalibrationTag tag = {});

enum DvrTransferOperation : int { kTransferExport = 1, kTransferImport, kTransferImportEx, kTransferExportEx };
struct TransferValues {
    int operation = 0;
    int value = 0;
    bool flag = false;
    Bytes data;
};
DvrRequest BuildTransferRequest(const TransferValues& transfer);

inline constexpr size_t kPortSettingsSize = 40;
Bytes BuildTransparentOpen(uint32_t port, int setting);
DvrRequest BuildTransparentSettings(int port, ByteSpan settings);
Bytes BuildTransparentData(ByteSpan data);

struct UserValues {
    int operation = 0;
    Bytes data;
};
Bytes BuildUserRequest(const UserValues& request);

inline constexpr uint8_t kGpsAlarmCode = 0x9B;
struct GpsValues {
    bool subscribe = false;
    uint32_t first = 0;
    uint32_t second = 0;
};
Bytes BuildGpsSubscription(const GpsValues& gps);

} // namespace GX_LIB
