#pragma once

#include "kxbase/KXTime.h"

#include <optional>
#include <string>
#include <string_view>

// How URLs and the page name one recording or stored picture of a device: twenty numbers, such as
// "0_2024-8-29-10-0-0_2024-8-29-10-5-0_1_2_3_4_0_1_2048".
struct KXRecordDescriptor {
    enum FileType : uint32_t { kRecording = 0, kPicture = 1 };
    // A bit of the occurrence code.
    static constexpr uint32_t kSubStream = 0x20;

    // Reads the start of a text; nothing unless all twenty numbers are there.
    static std::optional<KXRecordDescriptor> Parse(std::string_view text);
    // Takes as many numbers as the text has, and gives their count. A time that is not whole stays as it was.
    size_t Read(std::string_view text);
    std::string Format() const;
    // "2024-8-29-10-0-0"
    static std::string FormatTime(const CKXTime& time);

    uint32_t channel = 0; // from 0
    CKXTime start = CKXTime::FromPacked(0);
    CKXTime end = CKXTime::FromPacked(0);
    // These four say where the device keeps the file.
    uint32_t disk = 0;
    uint32_t firstPosition = 0;
    uint32_t cluster = 0;
    uint32_t secondPosition = 0;
    uint32_t fileType = kRecording;
    uint32_t occurrence = 0; // why it was recorded: 0 by schedule, 1 on an event, ...
    uint32_t kilobytes = 0;
};
