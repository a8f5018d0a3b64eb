// Which files an upgrade sends, and as what.
#pragma once

#include "devicelib/protocol/ServiceRequests.h"

namespace GX_LIB {

enum DvrUpgradeKind : int { kUpgradeArchive = 1, kUpgradeImage = 2, kUpgradeBootImage = 3, kUpgradeOtherFile = 7 };

// Progress is reported in signed 32-bit numbers.
inline constexpr uint64_t kLargestUpgrade = INT32_MAX;

// From the first two bytes of the file.
DvrUpgradeKind UpgradeKindOf(ByteSpan head);

// The tag has the camera number as its value and the file number, from 1, as its marker.
struct CalibrationFile {
    std::string path;
    CalibrationTag tag;
};
// "F/A_1_2" names three files in F/A_Stitched_1 and three in F/A_Stitched_2.
std::vector<CalibrationFile> ListCalibrationFiles(const std::string& resultPath);

} // namespace GX_LIB
