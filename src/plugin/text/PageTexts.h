// Short texts that pass between the page and the control.
#pragma once

#include "KXMedia/KXGeometry.h"
#include "kxbase/KXTime.h"

#include <array>
#include <string>
#include <string_view>

// Reads "idc=" and "ids=" of a stream URL; true when it has both. A number that is missing stays as it was.
bool KXParseStreamIds(const char* url, int& channel, int& stream);

// What the descriptor after "filename=" says of a recording on a device.
struct KXRecordFileDesc {
    enum FileType { kVideo = 0, kPicture = 1 };
    static constexpr int kSubStreamCode = 0x20;

    int channel = 0; // from 1
    int fileType = kVideo;
    CKXTime start = CKXTime::FromPacked(0);
    CKXTime end = CKXTime::FromPacked(0);
    int sizeKiB = 0;
    int code = 0; // of the occurrence
};

// False without "filename=". Of a descriptor that is cut short, the missing times are unset and the missing numbers
// stay as they were.
bool KXParseRecordFileDesc(std::string_view text, KXRecordFileDesc& desc);

// Reads texts of the form "RGB(1,2,3)" as COLORREFs. What a text lacks is taken from the one before it.
class ColourReader {
public:
    uint32_t Read(std::string_view text);

private:
    std::array<int, 3> m_components{};
};

// The argument of I3DInfo. A rectangle without area is told as a point.
std::string Format3DInfo(const KXRect& drawn, const KXRect& screen, int direction);
