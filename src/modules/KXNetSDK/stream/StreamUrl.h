// The paths of stream and file URLs.
#pragma once

#include "KXMedia/KXRecordDescriptor.h"

struct LiveAddress {
    static constexpr uint32_t kHighestIdc = 128;
    static constexpr int kStreamCount = 4;

    uint32_t idc = 0; // the channel, from 1; 0 is the device's combined picture
    int stream = 0;   // 0 is the main stream
};

// "mode=real&idc=%u&ids=%u". Streams count from 1 there, and 0 is taken for 1.
std::optional<LiveAddress> ParseLiveAddress(std::string_view path);

struct FileAddress {
    // Nothing for a path that gives only a type.
    std::optional<KXRecordDescriptor> descriptor;
    uint32_t pictureIndex = 0;
};

// "/mode=file&", then "type=rec&filename=", "type=pic&idx=%d&filename=" or nothing, then the descriptor.
std::optional<FileAddress> ParseFileAddress(std::string_view path);
// The URL of one of a device's files, from any URL of that device.
std::string BuildFileUrl(std::string_view deviceUrl, const KXRecordDescriptor& file, uint32_t pictureIndex);
